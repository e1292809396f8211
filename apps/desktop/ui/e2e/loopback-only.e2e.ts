// The harness keeps test traffic on loopback: a fixture test file whose page asks for addresses beyond
// it, run through the same harness, fails that test (naming the addresses) and passes the other one.
import { spawnSync } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, it } from 'vitest';

type Report = { testResults: { assertionResults: { title: string; status: string; failureMessages: string[] }[] }[] };

/** This process's environment without the variables this test runner set for itself. */
function runnerFreeEnv(): NodeJS.ProcessEnv {
  return Object.fromEntries(Object.entries(process.env).filter(([name]) => !name.startsWith('VITEST') && name !== 'NODE_ENV'));
}

it('fails the test whose page asks for an address beyond loopback, and only that one', async () => {
  const folder = await mkdtemp(join(tmpdir(), 'tarvek-e2e-loopback-'));
  try {
    const ui = join(import.meta.dirname, '..');
    const reportFile = join(folder, 'report.json');
    const run = spawnSync(
      process.execPath,
      [join(ui, 'node_modules', 'vitest', 'vitest.mjs'), 'run', '--config', 'e2e/fixtures/vitest.config.ts',
        '--reporter=json', `--outputFile=${reportFile}`],
      { cwd: ui, env: runnerFreeEnv(), encoding: 'utf8', timeout: 120_000 },
    );
    expect(run.status, run.stderr).toBe(1);
    const report = JSON.parse(await readFile(reportFile, 'utf8')) as Report;
    const results = report.testResults.flatMap((file) => file.assertionResults);
    expect(results.map(({ title, status }) => [title, status])).toEqual([
      ['reaches beyond loopback', 'failed'],
      ['stays on loopback', 'passed'],
    ]);
    const failure = results[0]!.failureMessages.join('\n');
    expect(failure).toContain('requests beyond loopback');
    expect(failure).toContain('http://192.0.2.1/range/5BAA6');
    expect(failure).toContain('wss://198.51.100.1/socket');
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
});
