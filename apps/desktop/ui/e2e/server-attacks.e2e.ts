// The local server as an ordinary web page meets it: a page of another loopback origin, open in the
// user's browser while the vault is open, tries to read the vault's logins and the pending phone session,
// to pair a "phone" of its own and, after the user locks, to unlock again, and to have its requests
// without an Origin (no-cors) answered at all. It gets nothing: from the default build, whose logins and
// session routes answer nobody, nor from a build that allows an extension, where they are on.
import { randomBytes, randomUUID } from 'node:crypto';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import type { ConnectSession, Vault } from '../src/api/types';
import { login } from '../src/test/records';
import { ALLOWED_EXTENSION_HOST, HOST, useBrowserSessions } from './browser';
import type { CommandHost } from './command-host';

const MASTER = 'senha-mestra-e2e';
const PASSWORD = 'senha-do-banco-9f3c';
// URLs around the 8192-byte limit, where Chromium's Origin line (written after the request line and
// Host) fell past the end of what the server read.
const PADS = [0, 7000, 7600, 7700, 7800, 7900, 8000, 9000];

const sessions = useBrowserSessions();
const closers: (() => Promise<void>)[] = [];
afterEach(async () => {
  for (const close of closers.splice(0)) await close();
});

async function call<T>(host: CommandHost, cmd: string, args: object = {}): Promise<T> {
  const answer = await host.call(cmd, args);
  if ('err' in answer) throw new Error(`${cmd}: ${answer.err}`);
  return answer.ok as T;
}

/**
 * A site of the test's own: on 127.0.0.2 another site than the server's, on 127.0.0.1 (another port) the
 * same site; another origin either way, on the same loopback network as the server.
 */
async function openAttackerPage(address = '127.0.0.2'): Promise<Page> {
  const site = createServer((_request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    response.end('<!doctype html><title>Receitas da Vovó</title><p>Bolo de fubá</p>');
  });
  await new Promise<void>((resolve) => site.listen(0, address, resolve));
  const context = await sessions.browser().newContext();
  closers.push(async () => {
    await context.close();
    await new Promise((resolve) => site.close(resolve));
  });
  const page = await context.newPage();
  await page.goto(`http://${address}:${(site.address() as AddressInfo).port}/`);
  return page;
}

/** What the page's own script can read of one request: the answer's text, or the error it got. */
function readFromPage(page: Page, url: string, init: { headers?: Record<string, string>; method?: string; body?: string } = {}) {
  return page.evaluate(
    async ([target, options]) => {
      try {
        const answer = await fetch(target, options);
        return `${answer.status} ${await answer.text()}`;
      } catch (error) {
        return `falhou: ${String(error)}`;
      }
    },
    [url, init] as const,
  );
}

/** A request the page sends without being able to read its answer (no preflight: a "simple" request). */
function sendFromPage(page: Page, url: string, body: string) {
  return page.evaluate(
    async ([target, text]) => {
      try {
        await fetch(target, { method: 'POST', mode: 'no-cors', headers: { 'Content-Type': 'text/plain' }, body: text });
      } catch {
        // Nothing to read either way.
      }
    },
    [url, body] as const,
  );
}

/** A backend with its server and an open vault holding one bank login. */
async function openVaultWithServer(hostPath: string) {
  const { host } = await sessions.open({ server: true, hostPath });
  const port = await host.serverPort;
  await call(host, 'create_vault', { name: 'Casa', masterPassword: MASTER });
  const vault = await call<Vault>(host, 'unlock_vault', { masterPassword: MASTER });
  const item = login({ username: 'ana', password: PASSWORD, url: 'https://banco.example' }, { title: 'Banco' });
  await call(host, 'save_vault', { vault: { ...vault, items: [item] } });
  const server = `http://127.0.0.1:${port}`;
  const status = async () => (await (await fetch(`${server}/api/v1/status`)).json()) as { is_unlocked: boolean };
  return { host, port, server, status };
}

const deviceSecret = () => randomBytes(32).toString('hex');
const SESSION_ID = /"session_id":"([0-9a-f-]{36})"/;

/** Every way the page tries to read the pending session: the session ids it got out, if any. */
async function learnSessionIds(page: Page, server: string): Promise<string[]> {
  const learnt = new Set<string>();
  for (const pad of PADS) {
    for (const answer of [
      await readFromPage(page, `${server}/api/v1/connect/session?pad=${'A'.repeat(pad)}`),
      await readFromPage(page, `${server}/api/v1/connect/session`, { headers: { Authorization: 'A'.repeat(pad) } }),
    ]) {
      const found = SESSION_ID.exec(answer);
      if (found?.[1]) learnt.add(found[1]);
    }
  }
  return [...learnt];
}

/** The page's pairing of a "phone" of its own, sent as plain text with every session id it has. */
async function pairFromPage(page: Page, server: string, sessionIds: string[], device: { device_id: string; device_secret: string }) {
  for (const sessionId of [...sessionIds, '', randomUUID()]) {
    const body = JSON.stringify({ session_id: sessionId, device_name: 'Celular do Atacante', ...device });
    await sendFromPage(page, `${server}/api/v1/connect/pair`, body);
    await sendFromPage(page, `${server}/api/v1/connect/pair?pad=${'A'.repeat(7800)}`, body);
  }
}

const BUILDS = [
  { build: 'the default build', hostPath: HOST, loginsServed: false },
  { build: 'a build that allows an extension', hostPath: ALLOWED_EXTENSION_HOST, loginsServed: true },
];

describe.each(BUILDS)('a web page of another origin, from $build', ({ hostPath, loginsServed }) => {
  const openVault = () => openVaultWithServer(hostPath);

  it('reads no login, however long its address or header', async () => {
    const { server } = await openVault();
    const page = await openAttackerPage();
    const answers: string[] = [];
    for (const pad of PADS) {
      const url = `${server}/api/v1/logins?url=https://banco.example&pad=${'A'.repeat(pad)}`;
      answers.push(await readFromPage(page, url));
      answers.push(await readFromPage(page, `${server}/api/v1/logins?url=https://banco.example`, { headers: { Authorization: 'A'.repeat(pad) } }));
    }
    expect(answers.filter((answer) => answer.includes(PASSWORD))).toEqual([]);
    // Not even a refusal is readable: no answer of these routes is shared with a web page.
    expect(answers.filter((answer) => !answer.startsWith('falhou: '))).toEqual([]);
    // A program of the user's reads the same login where the route is on, and nothing where it is off.
    const direct = await fetch(`${server}/api/v1/logins?url=https://banco.example`);
    if (loginsServed) expect(await direct.text()).toContain(PASSWORD);
    else expect(`${direct.status} ${await direct.text()}`).toBe('404 {"error": "Endpoint não encontrado"}');
  });

  it('learns no session id, and its own pairing writes nothing', async () => {
    const { host, server } = await openVault();
    const pending = await call<ConnectSession>(host, 'create_connect_session', { mode: 'pair' });
    const page = await openAttackerPage();
    const learnt = await learnSessionIds(page, server);
    expect(learnt).toEqual([]);
    await pairFromPage(page, server, learnt, { device_id: randomUUID(), device_secret: deviceSecret() });
    await expect(call(host, 'has_paired_device')).resolves.toBeNull();
    const status = await call<{ approved: boolean }>(host, 'check_connect_status', { sessionId: pending.session_id });
    expect(status.approved).toBe(false);
  });

  it('cannot take the vault for good: no pairing of its own, no unlock after the user locks', async () => {
    const { host, server, status } = await openVault();
    const page = await openAttackerPage();
    // While the user pairs the real phone, the page tries to slip its own pairing in.
    const pairing = await call<ConnectSession>(host, 'create_connect_session', { mode: 'pair' });
    const own = { device_id: randomUUID(), device_secret: deviceSecret() };
    await pairFromPage(page, server, await learnSessionIds(page, server), own);
    const phone = { device_id: randomUUID(), device_secret: deviceSecret() };
    const paired = await fetch(`${server}/api/v1/connect/pair`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ session_id: pairing.session_id, device_name: 'Meu Celular', ...phone }),
    });
    expect(paired.status).toBe(200);
    // Once the user's pairing is done, the page tries again with the same session.
    await pairFromPage(page, server, [pairing.session_id, ...(await learnSessionIds(page, server))], own);
    await expect(call(host, 'has_paired_device')).resolves.toMatchObject({ device_id: phone.device_id });

    await call(host, 'lock_vault');
    const unlocking = await call<ConnectSession>(host, 'create_connect_session', { mode: 'unlock' });
    const learnt = await learnSessionIds(page, server);
    expect(learnt).toEqual([]);
    for (const sessionId of [...learnt, '', pairing.session_id, randomUUID()]) {
      for (const device of [own, { device_id: phone.device_id, device_secret: deviceSecret() }]) {
        await sendFromPage(page, `${server}/api/v1/connect/unlock`, JSON.stringify({ session_id: sessionId, ...device }));
      }
    }
    await expect(status()).resolves.toMatchObject({ is_unlocked: false });
    const report = await call<{ unlocked: boolean }>(host, 'check_connect_status', { sessionId: unlocking.session_id });
    expect(report.unlocked).toBe(false);
  });

  it('has no request to the extension\'s routes answered, even one that sends no Origin', async () => {
    const { server } = await openVault();
    const paths = ['/api/v1/status', '/api/v1/logins?url=https://banco.example', '/api/v1/connect/session'];
    for (const address of ['127.0.0.2', '127.0.0.1']) {
      const page = await openAttackerPage(address);
      // The page cannot read an opaque answer, but the browser sees its status: the server's own answer.
      const statuses: string[] = [];
      page.on('response', (response) => {
        if (response.url().startsWith(server)) statuses.push(`${new URL(response.url()).pathname} ${response.status()}`);
      });
      for (const path of paths) {
        await page.evaluate(async (target) => {
          await fetch(target, { mode: 'no-cors' }).catch(() => undefined);
        }, `${server}${path}`);
      }
      expect(statuses.sort(), `from ${address}`).toEqual(paths.map((path) => `${new URL(path, server).pathname} 404`).sort());
    }
    // A program of the user's still gets its answer.
    expect((await fetch(`${server}/api/v1/status`)).status).toBe(200);
  });

  it('cannot show the phone page inside a frame of its own', async () => {
    const { port } = await openVault();
    const page = await openAttackerPage();
    await page.evaluate((src) => {
      const frame = document.createElement('iframe');
      frame.src = src;
      document.body.append(frame);
      return new Promise((resolve) => frame.addEventListener('load', resolve));
    }, `http://127.0.0.1:${port}/mobile?mode=pair`);
    const framed = page.frames().find((frame) => frame !== page.mainFrame());
    expect(framed).toBeDefined();
    expect(framed!.url()).not.toContain('/mobile');
    await expect(framed!.locator('#btn-pair').count()).resolves.toBe(0);
  });
});
