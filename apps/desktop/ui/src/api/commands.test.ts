import { expect, it } from 'vitest';
import backendCommands from './backend-commands.json';
import { commands } from './commands';

// The backend's list is written from its own command table (a C++ test checks it against the table).
it('has one row per backend command, in the backend order and with its argument keys', () => {
  const rows = Object.entries(commands).map(([name, row]) => ({ name, args: [...row.keys] }));
  expect(rows).toEqual(backendCommands);
});
