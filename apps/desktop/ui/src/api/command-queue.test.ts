import { describe, expect, it } from 'vitest';
import { commandQueue, type BridgeModule } from './command-queue';

/** A queue over a bridge that records what reaches it; frames and leaving are fired by the test. */
function setUp(invoke: BridgeModule['invoke'] = async () => null) {
  const reached: string[] = [];
  const frames: Array<() => void> = [];
  let leave = () => {};
  let loadChunk: () => Promise<BridgeModule> = async () => ({
    invoke: (cmd, args) => {
      reached.push(cmd);
      return invoke(cmd, args);
    },
  });
  const send = commandQueue({
    load: () => loadChunk(),
    afterPaint: (run) => frames.push(run),
    onLeave: (run) => {
      leave = run;
    },
  });
  return {
    send,
    reached,
    /** Draws a frame: every callback waiting for one runs. */
    draw: async () => {
      for (const run of frames.splice(0)) run();
      await settle();
    },
    leave: () => leave(),
    failLoads: (error: unknown) => {
      const working = loadChunk;
      loadChunk = async () => {
        loadChunk = working;
        throw error;
      };
    },
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('command queue', () => {
  it.each([
    { later: 'lock_vault', options: {} },
    { later: 'unlock_vault', options: {} },
    { later: 'save_vault', options: { afterPaint: true } },
    { later: 'get_totp_token', options: {} },
  ])('keeps $later behind a save that waits for its frame', async ({ later, options }) => {
    const queue = setUp();
    await queue.send('vault_exists');
    void queue.send('save_vault', { vault: 1 }, { afterPaint: true });
    void queue.send(later, {}, options);
    await settle();
    expect(queue.reached).toEqual(['vault_exists']);
    await queue.draw();
    await settle();
    expect(queue.reached).toEqual(['vault_exists', 'save_vault', later]);
  });

  it('hands a command over in the task that asked once nothing waits ahead of it', async () => {
    const queue = setUp();
    await queue.send('vault_exists');
    void queue.send('lock_vault');
    expect(queue.reached).toEqual(['vault_exists', 'lock_vault']);
  });

  it('keeps the order of commands asked while the bridge chunk loads', async () => {
    const queue = setUp();
    const answers = ['vault_exists', 'unlock_vault', 'lock_vault'].map((cmd) => queue.send(cmd));
    await Promise.all(answers);
    expect(queue.reached).toEqual(['vault_exists', 'unlock_vault', 'lock_vault']);
  });

  it('gives each caller its own answer or error, and a failed save holds nothing back', async () => {
    const queue = setUp(async (cmd) => {
      if (cmd === 'save_vault') throw 'Disco cheio';
      return `${cmd} ok`;
    });
    await queue.send('vault_exists');
    const save = expect(queue.send('save_vault', {}, { afterPaint: true })).rejects.toBe('Disco cheio');
    const lock = expect(queue.send('lock_vault')).resolves.toBe('lock_vault ok');
    await queue.draw();
    await Promise.all([save, lock]);
  });

  it('rejects the caller whose command the bridge throws on, and goes on with the next', async () => {
    const queue = setUp((cmd) => {
      if (cmd === 'unlock_vault') throw new Error('sem ponte');
      return Promise.resolve(cmd);
    });
    await queue.send('vault_exists');
    const save = expect(queue.send('save_vault', {}, { afterPaint: true })).resolves.toBe('save_vault');
    const unlock = expect(queue.send('unlock_vault')).rejects.toThrow('sem ponte');
    const lock = expect(queue.send('lock_vault')).resolves.toBe('lock_vault');
    await queue.draw();
    await Promise.all([save, unlock, lock]);
  });

  it('fails the commands waiting on a failed chunk load, and loads again for the next', async () => {
    const queue = setUp();
    queue.failLoads('chunk perdido');
    await Promise.all([
      expect(queue.send('vault_exists')).rejects.toBe('chunk perdido'),
      expect(queue.send('lock_vault')).rejects.toBe('chunk perdido'),
    ]);
    await expect(queue.send('vault_exists')).resolves.toBeNull();
    expect(queue.reached).toEqual(['vault_exists']);
  });

  it('hands what waits for a frame over at once, in order, when the page goes away', async () => {
    const queue = setUp();
    await queue.send('vault_exists');
    void queue.send('save_vault', { vault: 1 }, { afterPaint: true });
    void queue.send('lock_vault');
    queue.leave();
    expect(queue.reached).toEqual(['vault_exists', 'save_vault', 'lock_vault']);
    await queue.draw();
    expect(queue.reached).toEqual(['vault_exists', 'save_vault', 'lock_vault']);
  });
});
