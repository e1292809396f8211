// One browser and one served page per test file, over the sessions of browser-session.ts.
import type { Browser } from 'playwright-core';
import { afterAll, afterEach, beforeAll, inject } from 'vitest';
import { HOST, launchChromium, openSession, type Session, type SessionOptions } from './browser-session';
import { servePage, type ServedPage } from './serve-page';

export { ALLOWED_EXTENSION_HOST, CHROMIUM, HOST, launchChromium, openSession, type Session, type SessionOptions } from './browser-session';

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
