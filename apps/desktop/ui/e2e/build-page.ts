// Builds the page exactly as the program embeds it, into the given folder.
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';

/** `env` adds build settings (VITE_* variables) to this process's environment. */
export function buildPage(outDir: string, env: Record<string, string> = {}): void {
  // A separate process without the test runner's NODE_ENV=test, which would make a development
  // bundle (with the local-storage preview) instead of the one the program serves.
  const childEnv: NodeJS.ProcessEnv = { ...process.env, ...env };
  delete childEnv.NODE_ENV;
  const root = join(import.meta.dirname, '..');
  const vite = join(root, 'node_modules', 'vite', 'bin', 'vite.js');
  const result = spawnSync(process.execPath, [vite, 'build', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'warn'], {
    cwd: root,
    env: childEnv,
    stdio: 'inherit',
  });
  if (result.status !== 0) throw new Error(`page build failed (${result.status ?? result.signal})`);
}
