// One tarvek-command-host process over its own data directory: the real backend behind the page.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { createInterface } from 'node:readline';

export type HostAnswer = { ok?: unknown; err?: string };

export class CommandHost {
  private readonly child: ChildProcessWithoutNullStreams;
  private readonly pending = new Map<number, (answer: HostAnswer) => void>();
  private nextId = 1;
  private readonly exited: Promise<number | null>;

  /** `env`: variables added to the host's environment (the update endpoint of a test). */
  constructor(hostPath: string, dataDir: string, env: Record<string, string> = {}) {
    this.child = spawn(hostPath, [dataDir], { stdio: ['pipe', 'pipe', 'pipe'], env: { ...process.env, ...env } });
    this.exited = new Promise((resolve) => this.child.on('exit', (code) => resolve(code)));
    createInterface({ input: this.child.stdout }).on('line', (line) => {
      const answer = JSON.parse(line) as HostAnswer & { id: number };
      this.pending.get(answer.id)?.(answer);
      this.pending.delete(answer.id);
    });
    this.child.stderr.on('data', (chunk: Buffer) => process.stderr.write(chunk));
    this.child.on('exit', () => {
      for (const resolve of this.pending.values()) resolve({ err: 'tarvek-command-host terminou.' });
      this.pending.clear();
    });
  }

  /** Runs one command; the answer carries `ok` or `err`, exactly as the host wrote it. */
  call(cmd: string, args: unknown): Promise<HostAnswer> {
    const id = this.nextId++;
    return new Promise((resolve) => {
      this.pending.set(id, resolve);
      this.child.stdin.write(`${JSON.stringify({ id, cmd, args: args ?? {} })}\n`);
    });
  }

  /** Ends the input and waits for the host to finish its pending answers and exit. */
  async close(): Promise<number | null> {
    this.child.stdin.end();
    return this.exited;
  }
}
