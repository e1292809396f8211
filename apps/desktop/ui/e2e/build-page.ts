// Builds the page exactly as the program embeds it, into a folder of the caller's.
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';

export function buildPage(outDir: string) {
  // A separate process without the test runner's NODE_ENV=test, which would make a development
  // bundle (with the local-storage preview) instead of the one the program serves.
  const env = { ...process.env };
  delete env.NODE_ENV;
  const root = join(import.meta.dirname, '..');
  const vite = join(root, 'node_modules', 'vite', 'bin', 'vite.js');
  const result = spawnSync(process.execPath, [vite, 'build', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'warn'], {
    cwd: root,
    env,
    stdio: 'inherit',
  });
  if (result.status !== 0) throw new Error(`page build failed (${result.status ?? result.signal})`);
}
