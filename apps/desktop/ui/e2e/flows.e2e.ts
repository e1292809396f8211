// The built page in a real browser over the real backend: create, lock, unlock, auto-lock and the
// clipboard clearing, as a person meets them.
import { resolve } from 'node:path';
import type { Browser } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, inject, it } from 'vitest';
import { launchChromium, openSession, type Session } from './browser';
import { servePage, type ServedPage } from './serve-page';

const HOST = process.env.TARVEK_COMMAND_HOST ?? resolve(import.meta.dirname, '../../../../build/apps/desktop/host/tarvek-command-host');

let browser: Browser;
let served: ServedPage;
const sessions: Session[] = [];

beforeAll(async () => {
  served = await servePage(inject('distDir'));
  browser = await launchChromium();
});
afterEach(async () => {
  for (const s of sessions.splice(0)) await s.close();
});
afterAll(async () => {
  await browser?.close();
  await served?.close();
});

async function open(options?: Parameters<typeof openSession>[3]) {
  const session = await openSession(browser, served.url, HOST, options);
  sessions.push(session);
  return session;
}

describe('the page over the real backend', () => {
  it('stops at an error screen, without any demo vault, when the bridge is missing', async () => {
    const { page, problems } = await open({ withoutBridge: true });
    await page.goto(served.url);
    await expect(page.getByRole('alert').textContent()).resolves.toContain('Não foi possível falar com o Tarvek Passwords');
    await expect(page.evaluate(() => localStorage.length)).resolves.toBe(0);
    expect(problems).toEqual([]);
  });

  it('first start shows the create form under the shell\'s policy', async () => {
    const { page, problems } = await open();
    await page.goto(served.url);
    await expect(page.title()).resolves.toBe('Tarvek Passwords - Cofre Soberano');
    await page.getByRole('button', { name: 'Criar Cofre' }).waitFor();
    expect(problems).toEqual([]);
  });
});
