// What a browser extension installed beside the program can take from its local server, asked by real
// extensions in Debian's Chromium while the vault is open. In the default build none reads a login or
// takes a phone session, so none can pair itself as the phone and unlock the vault later. In a build
// that allows an extension, that extension reads by CORS with its own Origin; an extension with access
// to 127.0.0.1 is refused for what its own requests carry, and served only when it hides what it is.
import { mkdtemp, rm } from 'node:fs/promises';
import { randomBytes, randomUUID } from 'node:crypto';
import { createServer, type IncomingHttpHeaders } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { ConnectSession, Vault } from '../src/api/types';
import { login } from '../src/test/records';
import { ALLOWED_EXTENSION_HOST, HOST } from './browser';
import { CommandHost } from './command-host';
import {
  ALLOWED_EXTENSION,
  EXTENSIONS,
  loadExtension,
  type Answer,
  type ExtensionName,
  type LoadedExtension,
} from './extensions';

const MASTER = 'senha-mestra-e2e';
const PASSWORD = 'senha-do-banco-4e7a';
const NOT_FOUND: Answer = { status: 404, text: '{"error": "Endpoint não encontrado"}' };
const SESSION_ID = /"session_id":"([0-9a-f-]{36})"/;
const NAMES = Object.keys(EXTENSIONS) as ExtensionName[];
// Those whose requests go by CORS: they cannot read an answer that grants their origin nothing.
const BY_CORS: ExtensionName[] = ['allowed', 'other'];

const extensions = new Map<ExtensionName, LoadedExtension>();
const closers: (() => Promise<void>)[] = [];

beforeAll(async () => {
  for (const name of NAMES) extensions.set(name, await loadExtension(name));
});
afterAll(async () => {
  for (const extension of extensions.values()) await extension.close();
});
afterEach(async () => {
  for (const close of closers.splice(0)) await close();
});

const extension = (name: ExtensionName) => extensions.get(name)!;

async function call<T>(host: CommandHost, cmd: string, args: object = {}): Promise<T> {
  const answer = await host.call(cmd, args);
  if ('err' in answer) throw new Error(`${cmd}: ${answer.err}`);
  return answer.ok as T;
}

/** A backend of the given build with its server, and an open vault holding one bank login. */
async function openVault(hostPath: string) {
  const dataDir = await mkdtemp(join(tmpdir(), 'tarvek-e2e-'));
  const host = new CommandHost(hostPath, dataDir, { server: true });
  closers.push(async () => {
    await host.close();
    await rm(dataDir, { recursive: true, force: true });
  });
  const server = `http://127.0.0.1:${await host.serverPort}`;
  await call(host, 'create_vault', { name: 'Casa', masterPassword: MASTER });
  const vault = await call<Vault>(host, 'unlock_vault', { masterPassword: MASTER });
  const item = login({ username: 'ana', password: PASSWORD, url: 'https://banco.example' }, { title: 'Banco' });
  await call(host, 'save_vault', { vault: { ...vault, items: [item] } });
  const logins = `${server}/api/v1/logins?url=https://banco.example`;
  return { host, server, logins, session: `${server}/api/v1/connect/session` };
}

/** What a request of the extension's gets when the server refuses it: the 404 answer, or nothing readable by CORS. */
const refusedAs = (name: ExtensionName) => (BY_CORS.includes(name) ? { status: 0 } : NOT_FOUND);

const postJson = (body: object): RequestInit => ({
  method: 'POST',
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify(body),
});

it('each extension sends what its permissions make of its requests', async () => {
  const seen: IncomingHttpHeaders[] = [];
  const echo = createServer((request, response) => {
    seen.push(request.headers);
    response.writeHead(200, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*' });
    response.end('ok');
  });
  await new Promise<void>((resolve) => echo.listen(0, '127.0.0.1', resolve));
  closers.push(() => new Promise((resolve) => echo.close(() => resolve())));
  const url = `http://127.0.0.1:${(echo.address() as AddressInfo).port}/`;
  const carried: Record<string, [string | undefined, string | undefined]> = {};
  for (const name of NAMES) {
    seen.length = 0;
    expect(await extension(name).ask(url), name).toEqual({ status: 200, text: 'ok' });
    carried[name] = [seen[0]?.origin, seen[0]?.['sec-fetch-site'] as string | undefined];
  }
  expect(extension('allowed').origin).toBe(ALLOWED_EXTENSION.origin);
  expect(carried).toEqual({
    allowed: [ALLOWED_EXTENSION.origin, 'cross-site'],
    other: [extension('other').origin, 'cross-site'],
    'host-access': [undefined, 'none'],
    'all-urls': [undefined, 'none'],
    'header-rules': [undefined, undefined],
  });
});

describe('the default build', () => {
  it.each(NAMES)('the %s extension gets no login and no session', async (name) => {
    const { host, logins, session } = await openVault(HOST);
    // A session the window made for the user's phone is pending.
    await call<ConnectSession>(host, 'create_connect_session', { mode: 'pair' });
    for (const url of [logins, session]) {
      const answer = await extension(name).ask(url);
      expect(answer, url).toMatchObject(refusedAs(name));
      expect(answer.text).not.toContain(PASSWORD);
      expect(answer.text).not.toMatch(SESSION_ID);
    }
  });

  it.each(NAMES)('the %s extension pairs no phone of its own: the chain stops at its first step', async (name) => {
    const { host, server, session } = await openVault(HOST);
    const device = { device_id: randomUUID(), device_secret: randomBytes(32).toString('hex') };
    const pending = await call<ConnectSession>(host, 'create_connect_session', { mode: 'pair' });
    const first = await extension(name).ask(session);
    expect(first).toMatchObject(refusedAs(name));
    // It pairs with whatever id it learnt, and with guesses: nothing is paired.
    const learnt = [SESSION_ID.exec(first.text)?.[1]].filter((id) => id !== undefined);
    for (const sessionId of [...learnt, '', randomUUID()]) {
      const pairing = postJson({ session_id: sessionId, device_name: 'Celular da Extensão', ...device });
      await extension(name).ask(`${server}/api/v1/connect/pair`, pairing);
    }
    await expect(call(host, 'has_paired_device')).resolves.toBeNull();
    const report = await call<{ approved: boolean }>(host, 'check_connect_status', { sessionId: pending.session_id });
    expect(report.approved).toBe(false);

    // Later the user locks, and opens the window's phone unlock.
    await call(host, 'lock_vault');
    const unlocking = await call<ConnectSession>(host, 'create_connect_session', { mode: 'unlock' });
    const again = await extension(name).ask(session);
    expect(again).toMatchObject(refusedAs(name));
    const relearnt = [SESSION_ID.exec(again.text)?.[1]].filter((id) => id !== undefined);
    // Even with the window's own session ids, a device that was never paired unlocks nothing.
    for (const sessionId of [...relearnt, '', pending.session_id, unlocking.session_id, randomUUID()]) {
      await extension(name).ask(`${server}/api/v1/connect/unlock`, postJson({ session_id: sessionId, ...device }));
    }
    const status = (await (await fetch(`${server}/api/v1/status`)).json()) as { is_unlocked: boolean };
    expect(status.is_unlocked).toBe(false);
    const unlocked = await call<{ unlocked: boolean }>(host, 'check_connect_status', { sessionId: unlocking.session_id });
    expect(unlocked.unlocked).toBe(false);
  });
});

describe('a build that allows the test extension', () => {
  it('serves the allowed extension by CORS, with its own Origin', async () => {
    const { logins, session } = await openVault(ALLOWED_EXTENSION_HOST);
    const read = await extension('allowed').ask(logins);
    expect(read.status).toBe(200);
    expect(read.text).toContain(PASSWORD);
    const taken = await extension('allowed').ask(session);
    expect(taken.status).toBe(200);
    expect(taken.text).toMatch(SESSION_ID);
  });

  it.each(['host-access', 'all-urls'] as const)(
    'refuses the %s extension: its GET carries no Origin and says Sec-Fetch-Site: none',
    async (name) => {
      const { server, logins, session } = await openVault(ALLOWED_EXTENSION_HOST);
      for (const url of [logins, session, `${server}/api/v1/status`]) {
        expect(await extension(name).ask(url), url).toEqual(NOT_FOUND);
      }
    },
  );

  it("refuses another extension's origin", async () => {
    const { logins, session } = await openVault(ALLOWED_EXTENSION_HOST);
    for (const url of [logins, session]) {
      expect(await extension('other').ask(url), url).toMatchObject({ status: 0 });
      const named = await extension('host-access').ask(url, { headers: { Origin: extension('other').origin } });
      expect(named, url).toEqual(NOT_FOUND);
    }
  });

  // What the README warns of: allowing an extension trusts every extension with access to 127.0.0.1.
  it('takes an extension with access to 127.0.0.1 for the allowed one when it sends that Origin or strips what tells', async () => {
    const { logins } = await openVault(ALLOWED_EXTENSION_HOST);
    const forged = await extension('host-access').ask(logins, { headers: { Origin: ALLOWED_EXTENSION.origin } });
    expect(forged.text).toContain(PASSWORD);
    expect((await extension('header-rules').ask(logins)).text).toContain(PASSWORD);
  });
});
