// One tarvek-command-host process over its own data directory: the real backend behind the page.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { createInterface } from 'node:readline';

export type HostAnswer = { ok?: unknown; err?: string };

export type HostOptions = {
  /** Also run the local HTTP server, on a free port of the host's choosing. */
  server?: boolean;
  /** Variables added to the host's environment: a test's own update endpoint replaces the closed one. */
  env?: Record<string, string>;
};

/** An https address on loopback where nothing listens: the silent update check at start fails there. */
export const CLOSED_UPDATE_BASE_URL = 'https://127.0.0.1:9';

const SERVER_STARTED = /Tarvek Connect & Extension Server iniciado em \S*:(\d+)/;

export class CommandHost {
  private readonly child: ChildProcessWithoutNullStreams;
  private readonly pending = new Map<number, (answer: HostAnswer) => void>();
  private nextId = 1;
  private readonly exited: Promise<number | null>;
  /** The local server's port, once its start line came (only with the server option). */
  readonly serverPort: Promise<number>;

  constructor(hostPath: string, dataDir: string, options: HostOptions = {}) {
    const args = options.server ? [dataDir, '--server-port', '0'] : [dataDir];
    this.child = spawn(hostPath, args, {
      stdio: ['pipe', 'pipe', 'pipe'],
      env: { ...process.env, TARVEK_UPDATE_BASE_URL: CLOSED_UPDATE_BASE_URL, ...options.env },
    });
    this.exited = new Promise((resolve) => this.child.on('exit', (code) => resolve(code)));
    this.serverPort = new Promise((resolve, reject) => {
      if (!options.server) return reject(new Error('tarvek-command-host started without its server'));
      createInterface({ input: this.child.stderr }).on('line', (line) => {
        const started = SERVER_STARTED.exec(line);
        if (started) resolve(Number(started[1]));
      });
      this.child.on('exit', (code) => reject(new Error(`tarvek-command-host exited (${code}) before its server started`)));
    });
    this.serverPort.catch(() => undefined);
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
