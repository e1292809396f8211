// Debian's Chromium through playwright-core, and a page whose bridge object forwards every command
// to a real tarvek-command-host. Free of the test runner, so the page benchmark uses it too.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium, type Browser, type BrowserContext, type Page, type Route } from 'playwright-core';
import { CommandHost } from './command-host';
import { keepOnLoopback } from './loopback-only';

export const HOST =
  process.env.TARVEK_COMMAND_HOST ?? resolve(import.meta.dirname, '../../../../build/apps/desktop/host/tarvek-command-host');

/** The same host from the test build that allows the test extension (fixtures/extensions/allowed-extension.json). */
export const ALLOWED_EXTENSION_HOST =
  process.env.TARVEK_COMMAND_HOST_ALLOWED_EXTENSION ??
  resolve(import.meta.dirname, '../../../../build/apps/desktop/host/tarvek-command-host-allowed-extension');

export const CHROMIUM = process.env.TARVEK_CHROMIUM ?? '/usr/bin/chromium';

/** Chromium's switches for every test browser: nothing of its own reaches out. */
export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

/** Debian's Chromium; every context it opens, its pages' own ones included, keeps to loopback. */
export async function launchChromium(): Promise<Browser> {
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (options) => {
    const context = await newContext(options);
    await keepOnLoopback(context);
    return context;
  };
  browser.newPage = async (options) => {
    const context = await browser.newContext(options);
    const page = await context.newPage();
    page.once('close', () => void context.close().catch(() => undefined));
    return page;
  };
  return browser;
}

export type Session = {
  context: BrowserContext;
  page: Page;
  host: CommandHost;
  dataDir: string;
  /** Policy violations and page errors seen so far; a clean run has none. */
  problems: string[];
  close: () => Promise<void>;
};

export type SessionOptions = {
  storage?: Record<string, string>;
  clipboard?: boolean;
  withoutBridge?: boolean;
  /** The data directory of an earlier session (a restart); left in place on close. */
  dataDir?: string;
  /** Another command host program (a copy), and variables for its environment. */
  hostPath?: string;
  hostEnv?: Record<string, string>;
  /** The host also runs the local HTTP server (phone page and its routes). */
  server?: boolean;
};

// Arguments and answers cross as JSON text, as through the shell's bridge, in requests to an address of
// the page's own origin that the harness answers itself: the network carries a large vault off the
// page's main thread, where a binding would encode it there for seconds.
const HOST_CALL_PATH = '/__tarvek-host-call';

/** In the page: `__tarvekHostCall(cmd, argsText)` resolves with the answer's text; calls are numbered per document. */
function hostCallScript(path: string) {
  const token = crypto.randomUUID();
  let count = 0;
  (window as unknown as { __tarvekHostCall: (cmd: string, args: string) => Promise<string> }).__tarvekHostCall = (cmd, args) => {
    count += 1;
    const query = new URLSearchParams({ doc: token, n: String(count), cmd });
    return fetch(`${path}?${query}`, { method: 'POST', body: new Blob([args]), cache: 'no-store' }).then((answer) => answer.text());
  };
}

/** Hands the requests to the host in each document's call order, whatever order they arrive in. */
function forwardInOrder(host: CommandHost) {
  const documents = new Map<string, { next: number; arrived: Map<number, Route> }>();
  return (route: Route) => {
    const query = new URL(route.request().url()).searchParams;
    const token = query.get('doc') ?? '';
    const doc = documents.get(token) ?? { next: 1, arrived: new Map<number, Route>() };
    documents.set(token, doc);
    doc.arrived.set(Number(query.get('n')), route);
    for (let ready = doc.arrived.get(doc.next); ready; ready = doc.arrived.get(doc.next)) {
      doc.arrived.delete(doc.next);
      doc.next += 1;
      const request = ready.request();
      const cmd = new URL(request.url()).searchParams.get('cmd') ?? '';
      void host
        .call(cmd, JSON.parse(request.postData() ?? '{}'))
        .then((answer) => ready.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(answer) }))
        .catch(() => undefined); // the context closed before the answer came
    }
  };
}

/** A fresh browser context and a fresh backend over an empty temporary data directory. */
export async function openSession(browser: Browser, pageUrl: string, hostPath: string, options: SessionOptions = {}): Promise<Session> {
  const dataDir = options.dataDir ?? (await mkdtemp(join(tmpdir(), 'tarvek-e2e-')));
  const host = new CommandHost(options.hostPath ?? hostPath, dataDir, { env: options.hostEnv, server: options.server });
  const context = await browser.newContext({ viewport: { width: 1080, height: 720 } });
  if (options.clipboard) {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(pageUrl).origin });
  }
  await context.route((url) => url.pathname === HOST_CALL_PATH, forwardInOrder(host));
  await context.addInitScript(hostCallScript, HOST_CALL_PATH);
  // The same object the shell injects at document start: resolves with the answer or rejects with
  // the error text as a plain string.
  if (!options.withoutBridge) await context.addInitScript(() => {
    type Call = (cmd: string, args: string) => Promise<string>;
    const host = window as unknown as { __tarvekHostCall: Call };
    Object.defineProperty(window, '__TARVEK_BRIDGE__', {
      value: Object.freeze({
        invoke: (cmd: string, args: unknown) =>
          host.__tarvekHostCall(cmd, JSON.stringify(args ?? {})).then((text) => {
            const answer = JSON.parse(text) as { ok?: unknown; err?: string };
            return 'err' in answer ? Promise.reject(answer.err) : answer.ok;
          }),
      }),
    });
  });
  if (options.storage) {
    await context.addInitScript((entries: Record<string, string>) => {
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, options.storage);
  }
  const page = await context.newPage();
  const problems: string[] = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' && /Content Security Policy|Refused to/.test(message.text())) problems.push(message.text());
  });
  return {
    context,
    page,
    host,
    dataDir,
    problems,
    close: async () => {
      await context.close();
      await host.close();
      if (!options.dataDir) await rm(dataDir, { recursive: true, force: true });
    },
  };
}
