// The phone page as a phone's browser meets it, served by the real local server of a real backend:
// pairing, unlocking, forgetting, and the texts it must show as text.
import { afterEach, describe, expect, it } from 'vitest';
import type { ConnectSession, ConnectStatus, PairedDeviceInfo } from '../src/api/types';
import { useBrowserSessions } from './browser';
import type { CommandHost } from './command-host';
import { clickForDialog, IPHONE_AGENT, openPhone, signatures, type Phone, type PhoneOptions, type StoredDevice } from './phone';

const MASTER = 'senha-mestra-e2e';
const ANDROID_AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Mobile Safari/537.36';
const DESKTOP_AGENT = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Safari/537.36';

const sessions = useBrowserSessions();
const phones: Phone[] = [];
// Every flow runs under the page's own content policy, and nothing it does is refused by it.
afterEach(async () => {
  for (const phone of phones.splice(0)) {
    await phone.close();
    expect(phone.policyViolations).toEqual([]);
    for (const policy of phone.pagePolicies) {
      expect(policy).toMatch(/^default-src 'none'; script-src 'nonce-[A-Za-z0-9+/]{22}=='; style-src 'nonce-[A-Za-z0-9+/]{22}=='; connect-src 'self'; frame-ancestors 'none'/);
    }
  }
});

async function call<T>(host: CommandHost, cmd: string, args: object = {}): Promise<T> {
  const answer = await host.call(cmd, args);
  if ('err' in answer) throw new Error(`${cmd}: ${answer.err}`);
  return answer.ok as T;
}

/** A backend with its server and an open vault, and a phone that can reach the server. */
async function setUp(options: PhoneOptions & { vault?: 'open' | 'none' } = {}) {
  const { host } = await sessions.open({ server: true });
  const port = await host.serverPort;
  if (options.vault !== 'none') await call(host, 'create_vault', { name: 'Casa', masterPassword: MASTER });
  const phone = await openPhone(sessions.browser(), port, options);
  phones.push(phone);
  const newSession = (mode: string) => call<ConnectSession>(host, 'create_connect_session', { mode });
  const openPage = async (query: string) => {
    await phone.page.goto(`${phone.origin}/mobile${query}`);
  };
  return { host, port, phone, newSession, openPage };
}

type Setup = Awaited<ReturnType<typeof setUp>>;

const card = (phone: Phone, id: string) => phone.page.locator(`#${id}`);
const pairButton = (phone: Phone) => phone.page.locator('#btn-pair');
const unlockButton = (phone: Phone) => phone.page.locator('#btn-unlock');

async function pair({ phone, newSession, openPage }: Setup, name?: string): Promise<StoredDevice> {
  const session = await newSession('pair');
  await openPage(`?mode=pair&session=${session.session_id}`);
  if (name !== undefined) await phone.page.locator('#device-name-input').fill(name);
  await pairButton(phone).click();
  await card(phone, 'card-success').waitFor();
  return JSON.parse((await phone.storedDevice())!) as StoredDevice;
}

async function openUnlockPage(setup: Setup): Promise<ConnectSession> {
  const session = await setup.newSession('unlock');
  await setup.openPage(`?mode=unlock&session=${session.session_id}`);
  return session;
}

describe('pair mode', () => {
  it.each([
    { agent: IPHONE_AGENT, name: 'Meu iPhone' },
    { agent: `${IPHONE_AGENT} Android`, name: 'Meu iPhone' },
    { agent: ANDROID_AGENT, name: 'Meu Android' },
    { agent: DESKTOP_AGENT, name: 'Meu Celular' },
  ])('proposes "$name" from the user agent', async ({ agent, name }) => {
    const { phone, openPage } = await setUp({ userAgent: agent, vault: 'none' });
    await openPage('?mode=pair&session=x');
    await expect(phone.page.title()).resolves.toBe('Tarvek Connect - Desbloqueio Biométrico');
    await expect(card(phone, 'card-pair').isVisible()).resolves.toBe(true);
    for (const other of ['card-unlock-authorized', 'card-unauthorized', 'card-success']) {
      await expect(card(phone, other).isVisible()).resolves.toBe(false);
    }
    await expect(phone.page.locator('#device-name-input').inputValue()).resolves.toBe(name);
  });

  it('pairs, keeps the record on the phone and the slot on the computer, and says so', async () => {
    const setup = await setUp();
    const before = Date.now();
    const stored = await pair(setup, '  Pixel  ');
    expect(Object.keys(stored)).toEqual(['device_id', 'device_name', 'device_secret', 'paired_at']);
    expect(stored.device_id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(stored.device_name).toBe('Pixel');
    expect(stored.device_secret).toMatch(/^[0-9a-f]{64}$/);
    expect(stored.paired_at).toBeGreaterThanOrEqual(before);
    expect(stored.paired_at).toBeLessThanOrEqual(Date.now());

    const { phone, host } = setup;
    await expect(phone.page.locator('#success-title').textContent()).resolves.toBe('Celular Pareado com Sucesso!');
    await expect(phone.page.locator('#success-desc').textContent()).resolves.toBe(
      'Este aparelho agora está autorizado a desbloquear seu cofre no computador.',
    );
    await expect(card(phone, 'card-pair').isVisible()).resolves.toBe(false);
    await expect(call<PairedDeviceInfo>(host, 'has_paired_device')).resolves.toMatchObject({ device_id: stored.device_id, device_name: 'Pixel' });
  });

  it('sends and keeps "Celular Conectado" for a blank name; a second pairing replaces the record', async () => {
    const setup = await setUp();
    const first = await pair(setup, '   ');
    expect(first.device_name).toBe('Celular Conectado');
    await expect(call<PairedDeviceInfo>(setup.host, 'has_paired_device')).resolves.toMatchObject({ device_name: 'Celular Conectado' });

    const session = await setup.newSession('pair');
    await setup.openPage(`?mode=pair&session=${session.session_id}`);
    await expect(setup.phone.page.locator('#device-name-input').inputValue()).resolves.toBe('Celular Conectado');
    await pairButton(setup.phone).click();
    await card(setup.phone, 'card-success').waitFor();
    const second = JSON.parse((await setup.phone.storedDevice())!) as StoredDevice;
    expect(second.device_id).not.toBe(first.device_id);
    expect(second.device_secret).not.toBe(first.device_secret);
  });

  it('shows the computer\'s refusal while its vault is locked, and stores nothing', async () => {
    const setup = await setUp();
    await call(setup.host, 'lock_vault');
    const session = await setup.newSession('pair');
    await setup.openPage(`?mode=pair&session=${session.session_id}`);
    await expect(clickForDialog(setup.phone.page, pairButton(setup.phone))).resolves.toBe(
      'O cofre precisa estar aberto no computador para parear.',
    );
    await expect(pairButton(setup.phone).textContent()).resolves.toBe('Vincular este Celular');
    await expect(pairButton(setup.phone).isEnabled()).resolves.toBe(true);
    await expect(setup.phone.storedDevice()).resolves.toBeNull();
    await expect(call(setup.host, 'has_paired_device')).resolves.toBeNull();
  });

  it('does not ask the computer to pair when the browser cannot keep the key', async () => {
    const setup = await setUp({ storageRefusesWrites: true });
    const session = await setup.newSession('pair');
    await setup.openPage(`?mode=pair&session=${session.session_id}`);
    await expect(clickForDialog(setup.phone.page, pairButton(setup.phone))).resolves.toMatch(/não permite guardar a chave/);
    await expect(pairButton(setup.phone).textContent()).resolves.toBe('Vincular este Celular');
    await expect(card(setup.phone, 'card-success').isVisible()).resolves.toBe(false);
    await expect(call(setup.host, 'has_paired_device')).resolves.toBeNull();
  });

  it('hands a session text with quotes and "</script>" to the script unchanged', async () => {
    const setup = await setUp();
    const tricky = `a"b'c</script><script>window.__injected=1</script>\nfim`;
    await setup.openPage(`?mode=pair&session=${encodeURIComponent(tricky)}`);
    await card(setup.phone, 'card-pair').waitFor();
    const sent = setup.phone.page.waitForRequest('**/api/v1/connect/pair');
    await expect(clickForDialog(setup.phone.page, pairButton(setup.phone))).resolves.toBe('Sessão de pareamento inválida ou expirada.');
    expect((await sent).postDataJSON()).toMatchObject({ session_id: tricky });
    await expect(setup.phone.page.evaluate(() => (window as unknown as { __injected?: number }).__injected)).resolves.toBeUndefined();
  });
});

describe('unlock mode', () => {
  it.each(['unlock', '', 'outro'])('shows the unauthorized card on a phone without a record (session mode "%s")', async (mode) => {
    const { phone, newSession, openPage } = await setUp({ vault: 'none' });
    const session = await newSession(mode);
    await openPage(`?mode=pair&session=${session.session_id}`);
    await expect(card(phone, 'card-unauthorized').isVisible()).resolves.toBe(true);
    await expect(card(phone, 'card-unlock-authorized').isVisible()).resolves.toBe(false);
    await expect(card(phone, 'card-pair').isVisible()).resolves.toBe(false);
  });

  it('unlocks the computer with the stored key, confirmed by the platform authenticator', async () => {
    const setup = await setUp({ authenticator: true });
    await pair(setup, 'Pixel');
    await call(setup.host, 'lock_vault');
    const session = await openUnlockPage(setup);
    const { phone } = setup;
    await expect(phone.page.locator('#unlock-subtitle').textContent()).resolves.toBe(
      'Aparelho autorizado: Pixel. Toque abaixo para liberar seu cofre no PC.',
    );
    const buttonWhileSent = new Promise<string | null>((resolve) => {
      void phone.page.route('**/api/v1/connect/unlock', async (route) => {
        resolve(await unlockButton(phone).textContent());
        await route.continue();
      });
    });
    await unlockButton(phone).click();
    await card(phone, 'card-success').waitFor();
    await expect(buttonWhileSent).resolves.toBe('Desbloqueando computador...');
    await expect(phone.page.locator('#success-title').textContent()).resolves.toBe('Cofre Desbloqueado!');
    await expect(phone.credentialRequests()).resolves.toEqual([
      { timeout: 30000, userVerification: 'required', challengeLength: 32, keys: ['challenge', 'timeout', 'userVerification'] },
    ]);
    await expect(signatures(phone)).resolves.toBe(1);

    const status = await call<ConnectStatus>(setup.host, 'check_connect_status', { sessionId: session.session_id });
    expect(status).toMatchObject({ approved: true, unlocked: true, expired: false });
    expect(status.vault?.name).toBe('Casa');
  });

  it('skips the platform step in a browser without an authenticator and still unlocks', async () => {
    const setup = await setUp();
    await pair(setup);
    await call(setup.host, 'lock_vault');
    await openUnlockPage(setup);
    const consoleLines: string[] = [];
    setup.phone.page.on('console', (message) => consoleLines.push(message.text()));
    await unlockButton(setup.phone).click();
    await card(setup.phone, 'card-success').waitFor();
    await expect(setup.phone.credentialRequests()).resolves.toEqual([]);
    expect(consoleLines.filter((line) => line.startsWith('Biometria do sistema:'))).toEqual([]);
    await expect(setup.phone.page.locator('#success-title').textContent()).resolves.toBe('Cofre Desbloqueado!');
  });

  it('shows the computer\'s 403 text to a phone that is not the paired one', async () => {
    const setup = await setUp();
    const stored = await pair(setup);
    await setup.phone.page.evaluate(
      (record) => localStorage.setItem('tarvek_paired_device', JSON.stringify(record)),
      { ...stored, device_id: '00000000-0000-4000-8000-000000000000' },
    );
    await openUnlockPage(setup);
    await expect(clickForDialog(setup.phone.page, unlockButton(setup.phone))).resolves.toBe(
      'Acesso negado: este celular não é o mesmo pareado pelo dono.',
    );
    await expect(unlockButton(setup.phone).textContent()).resolves.toBe('Autorizar com Biometria');
    await expect(unlockButton(setup.phone).isEnabled()).resolves.toBe(true);
  });

  it('forgets the device only after confirmation, then shows the unauthorized card', async () => {
    const setup = await setUp();
    await pair(setup);
    await openUnlockPage(setup);
    const forget = setup.phone.page.locator('#btn-forget');
    await expect(clickForDialog(setup.phone.page, forget, false)).resolves.toBe(
      'Deseja realmente esquecer o vínculo com este computador neste celular?',
    );
    await expect(setup.phone.storedDevice()).resolves.not.toBeNull();

    await clickForDialog(setup.phone.page, forget, true);
    await card(setup.phone, 'card-unauthorized').waitFor();
    await expect(setup.phone.storedDevice()).resolves.toBeNull();
    // The computer keeps its slot until it is unpaired there.
    await expect(call(setup.host, 'has_paired_device')).resolves.not.toBeNull();
  });

  it('shows a stored device name with markup as text', async () => {
    const setup = await setUp({ vault: 'none' });
    const name = '<img src=x onerror="window.__injected=1"><b>Pixel</b>';
    await setup.openPage('?mode=unlock&session=x');
    await setup.phone.page.evaluate(
      (deviceName) =>
        localStorage.setItem(
          'tarvek_paired_device',
          JSON.stringify({ device_id: 'd', device_name: deviceName, device_secret: 'ab'.repeat(32), paired_at: 1 }),
        ),
      name,
    );
    await setup.phone.page.reload();
    const subtitle = setup.phone.page.locator('#unlock-subtitle');
    await expect(subtitle.textContent()).resolves.toBe(`Aparelho autorizado: ${name}. Toque abaixo para liberar seu cofre no PC.`);
    await expect(subtitle.locator('img, b').count()).resolves.toBe(0);
    await expect(setup.phone.page.evaluate(() => (window as unknown as { __injected?: number }).__injected)).resolves.toBeUndefined();
  });
});
