// The real window through WebKitWebDriver on 127.0.0.1: the benchmark's steps run as scripts in its page.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { CLOSED_UPDATE_BASE_URL } from '../e2e/command-host';
import { pageStep, type StepAnswer, type StepRequest } from './page-steps';
import { processMemory, steadyMemory } from './process-memory';
import type { Driver } from './run-figures';

/** A port that was free a moment ago (the driver takes no port 0). */
function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => (typeof address === 'object' && address ? resolve(address.port) : reject(new Error('no port'))));
    });
  });
}

const STEP_SCRIPT = `const done = arguments[arguments.length - 1];
(${pageStep.toString()})(arguments[0]).then(done, (error) => done({ failed: String(error) }));`;

/** The window's place on the screen, in pixels. */
export type WindowRect = { x: number; y: number; width: number; height: number };

export type WindowDriver = Driver & {
  /** Gives the window this outer size at the screen's corner; answers where it now is. */
  resize(width: number, height: number): Promise<WindowRect>;
  close(): Promise<void>;
};

/** `env` is added to the program's environment; it cannot move the data folder or the update address. */
export async function openWindowDriver(program: string, dataHome: string, env: Record<string, string> = {}): Promise<WindowDriver> {
  const port = await freePort();
  // The program the driver starts inherits this environment: its silent update check stays on loopback.
  const driver = spawn('WebKitWebDriver', ['--host=127.0.0.1', `--port=${port}`], {
    env: { ...process.env, ...env, XDG_DATA_HOME: dataHome, TARVEK_UPDATE_BASE_URL: CLOSED_UPDATE_BASE_URL },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  const base = `http://127.0.0.1:${port}`;
  const send = async (method: string, path: string, body?: unknown) => {
    const answer = await fetch(`${base}${path}`, { method, headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body) });
    return ((await answer.json()) as { value: unknown }).value;
  };
  const capabilities = {
    capabilities: {
      alwaysMatch: {
        'webkitgtk:browserOptions': { binary: program, args: ['--automation'] },
        timeouts: { pageLoad: 60_000, script: 600_000 },
      },
    },
  };
  let session = '';
  for (let attempt = 0; attempt < 200 && session === ''; attempt += 1) {
    try {
      const value = (await send('POST', '/session', capabilities)) as { sessionId?: string; message?: string };
      if (!value.sessionId) throw new Error(`no session: ${value.message ?? JSON.stringify(value)}`);
      session = value.sessionId;
    } catch (error) {
      if (!(error instanceof TypeError)) throw error;
      await new Promise((r) => setTimeout(r, 50)); // the driver is not listening yet
    }
  }
  if (session === '') throw new Error('WebKitWebDriver never answered');

  return {
    async step(request: StepRequest): Promise<StepAnswer> {
      const value = (await send('POST', `/session/${session}/execute/async`, { script: STEP_SCRIPT, args: [request] })) as StepAnswer | { failed?: string; message?: string };
      if (typeof value === 'object' && !Array.isArray(value)) throw new Error(`${request.step}: ${value.failed ?? value.message}`);
      return value;
    },
    async resize(width: number, height: number): Promise<WindowRect> {
      await send('POST', `/session/${session}/window/rect`, { x: 0, y: 0, width, height });
      return (await send('GET', `/session/${session}/window/rect`)) as WindowRect;
    },
    // WebKit offers no collection on demand here: the process as it stands, and once it holds still.
    memory: () => steadyMemory(() => processMemory((cmdline) => cmdline.includes('WebKitWebProcess'))),
    async close() {
      await send('DELETE', `/session/${session}`).catch(() => undefined);
      driver.kill();
    },
  };
}
