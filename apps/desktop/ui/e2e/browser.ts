// Debian's Chromium through playwright-core, and a page whose bridge object forwards every command
// to a real tarvek-command-host.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, inject } from 'vitest';
import { CommandHost } from './command-host';
import { servePage, type ServedPage } from './serve-page';

const HOST =
  process.env.TARVEK_COMMAND_HOST ?? resolve(import.meta.dirname, '../../../../build/apps/desktop/host/tarvek-command-host');

export const CHROMIUM = process.env.TARVEK_CHROMIUM ?? '/usr/bin/chromium';

export function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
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
  /** The host also runs the local HTTP server (phone page and its routes). */
  server?: boolean;
};

/** A fresh browser context and a fresh backend over an empty temporary data directory. */
export async function openSession(browser: Browser, pageUrl: string, hostPath: string, options: SessionOptions = {}): Promise<Session> {
  const dataDir = options.dataDir ?? (await mkdtemp(join(tmpdir(), 'tarvek-e2e-')));
  const host = new CommandHost(hostPath, dataDir, { server: options.server });
  const context = await browser.newContext({ viewport: { width: 1080, height: 720 } });
  if (options.clipboard) {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(pageUrl).origin });
  }
  await context.exposeBinding('__tarvekHostCall', (_source, cmd: string, args: unknown) => host.call(cmd, args));
  // The same object the shell injects at document start: resolves with the answer or rejects with
  // the error text as a plain string.
  if (!options.withoutBridge) await context.addInitScript(() => {
    type Call = (cmd: string, args: unknown) => Promise<{ ok?: unknown; err?: string }>;
    const host = window as unknown as { __tarvekHostCall: Call };
    Object.defineProperty(window, '__TARVEK_BRIDGE__', {
      value: Object.freeze({
        invoke: (cmd: string, args: unknown) =>
          host.__tarvekHostCall(cmd, args ?? {}).then((answer) => ('err' in answer ? Promise.reject(answer.err) : answer.ok)),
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

/**
 * One browser and one served page for a test file, and sessions that are closed after each test, the
 * newest first (a restarted session shares its predecessor's data directory). Call once at the top level;
 * `serve` replaces the shared page (a page built with settings of the test file's own).
 */
export function useBrowserSessions(serve: () => Promise<ServedPage> = () => servePage(inject('distDir'))) {
  let browser: Browser;
  let served: ServedPage;
  const sessions: Session[] = [];
  beforeAll(async () => {
    served = await serve();
    browser = await launchChromium();
  });
  afterEach(async () => {
    for (const session of sessions.splice(0)) await session.close();
  });
  afterAll(async () => {
    await browser?.close();
    await served?.close();
  });
  return {
    url: () => served.url,
    browser: () => browser,
    open: async (options?: SessionOptions) => {
      const session = await openSession(browser, served.url, HOST, options);
      sessions.unshift(session);
      return session;
    },
  };
}
