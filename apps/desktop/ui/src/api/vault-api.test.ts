import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BRIDGE_MISSING, createVaultApi, type VaultApi, type VaultApiDeps } from './vault-api';
import { login, sampleVault } from '../test/records';

const vault = sampleVault();
const passwordOptions = { length: 4, uppercase: false, lowercase: true, numbers: false, symbols: false, exclude_ambiguous: false };
const passphraseOptions = { word_count: 2, separator: '-', capitalize: true, include_number: false, include_symbol: false };
const update = { current_version: '1.0.2', latest_version: '1.0.3', has_update: true, download_url: 'https://u/x.exe', release_date: null };
const session = { session_id: 's1', mode: 'pair', mobile_url: 'http://127.0.0.1:48520/mobile', approved: false, unlocked: false, created_at: 1 };
const status = { session_id: 's1', mode: 'unlock', approved: true, unlocked: false, expired: false, vault: null };

// Random words 0,1,2,…: the page's generators then pick the pools' first characters in order.
const counting = () => {
  let n = 0;
  return (count: number) => Uint32Array.from({ length: count }, () => n++);
};

function makeApi(overrides: Partial<VaultApiDeps> = {}) {
  const fetch = vi.fn<typeof globalThis.fetch>();
  const openWindow = vi.fn();
  const api = createVaultApi({
    loadPreview: null,
    fetch,
    openWindow,
    random: counting(),
    now: () => new Date('2026-05-01T10:00:07.000Z'),
    settings: { hibpBaseUrl: 'http://127.0.0.1:9/hibp', updateBaseUrl: 'http://127.0.0.1:9/upd' },
    ...overrides,
  });
  return { api, fetch, openWindow };
}

let invoke: ReturnType<typeof vi.fn>;
beforeEach(() => {
  invoke = vi.fn();
  window.__TARVEK_BRIDGE__ = { invoke };
});
afterEach(() => {
  delete window.__TARVEK_BRIDGE__;
});

type Row = { name: string; run: (api: VaultApi) => Promise<unknown>; cmd: string; args: object; answer: unknown; result: unknown };

const rows: Row[] = [
  { name: 'checkVaultExists', run: (a) => a.checkVaultExists(), cmd: 'vault_exists', args: {}, answer: false, result: false },
  { name: 'unlockVault', run: (a) => a.unlockVault('s3nha'), cmd: 'unlock_vault', args: { masterPassword: 's3nha' }, answer: vault, result: vault },
  { name: 'lockVault', run: (a) => a.lockVault(), cmd: 'lock_vault', args: {}, answer: null, result: undefined },
  { name: 'getTotpToken', run: (a) => a.getTotpToken('JBSWY3DP'), cmd: 'get_totp_token', args: { secret: 'JBSWY3DP' }, answer: ['004211', 12], result: ['004211', 12] },
  { name: 'createVault', run: (a) => a.createVault('Casa', ' pw '), cmd: 'create_vault', args: { name: 'Casa', masterPassword: ' pw ' }, answer: vault, result: vault },
  { name: 'saveVault', run: (a) => a.saveVault(vault), cmd: 'save_vault', args: { vault }, answer: null, result: undefined },
  { name: 'generateRandomPassword', run: (a) => a.generateRandomPassword(passwordOptions), cmd: 'generate_random_password', args: { options: passwordOptions }, answer: 'Xy9!', result: 'Xy9!' },
  { name: 'generatePassphrase', run: (a) => a.generatePassphrase(passphraseOptions), cmd: 'generate_passphrase', args: { options: passphraseOptions }, answer: 'abacate-zumbido', result: 'abacate-zumbido' },
  { name: 'importKaspersky', run: (a) => a.importKaspersky('csv', 'Work'), cmd: 'import_kaspersky_file', args: { content: 'csv', targetFolder: 'Work' }, answer: [3, vault], result: { count: 3, vault } },
  { name: 'hasPairedDevice', run: (a) => a.hasPairedDevice(), cmd: 'has_paired_device', args: {}, answer: null, result: null },
  { name: 'unpairDevice', run: (a) => a.unpairDevice(), cmd: 'unpair_device', args: {}, answer: null, result: undefined },
  { name: 'createConnectSession', run: (a) => a.createConnectSession('unlock'), cmd: 'create_connect_session', args: { mode: 'unlock' }, answer: session, result: session },
  { name: 'checkConnectStatus', run: (a) => a.checkConnectStatus('s1'), cmd: 'check_connect_status', args: { sessionId: 's1' }, answer: status, result: status },
  { name: 'getConnectSession', run: (a) => a.getConnectSession(), cmd: 'create_connect_session', args: { mode: 'pair' }, answer: session, result: session },
  { name: 'checkConnectApproval', run: (a) => a.checkConnectApproval('s1'), cmd: 'check_connect_status', args: { sessionId: 's1' }, answer: status, result: true },
  { name: 'getLocalLanIp', run: (a) => a.getLocalLanIp(), cmd: 'get_local_lan_ip', args: {}, answer: '192.0.2.7', result: '192.0.2.7' },
  { name: 'checkAppUpdate', run: (a) => a.checkAppUpdate(), cmd: 'check_app_update', args: {}, answer: update, result: update },
  { name: 'installAppUpdate', run: (a) => a.installAppUpdate('https://u/x.exe'), cmd: 'install_app_update', args: { downloadUrl: 'https://u/x.exe' }, answer: null, result: undefined },
  { name: 'installAppUpdate with no address', run: (a) => a.installAppUpdate(''), cmd: 'install_app_update', args: { downloadUrl: 'http://127.0.0.1:9/upd/downloads/Tarvek-Passwords-Setup.exe' }, answer: null, result: undefined },
  { name: 'openExternalUrl', run: (a) => a.openExternalUrl('https://example.org'), cmd: 'open_external_url', args: { url: 'https://example.org' }, answer: null, result: undefined },
];

describe('VaultApi in the shell', () => {
  it.each(rows)('$name sends $cmd and hands back the answer', async ({ run, cmd, args, answer, result }) => {
    invoke.mockResolvedValue(answer);
    const { api } = makeApi();
    await expect(run(api)).resolves.toEqual(result);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith(cmd, args);
  });

  const passesOn = rows.filter((r) =>
    !['checkVaultExists', 'lockVault', 'generateRandomPassword', 'generatePassphrase', 'openExternalUrl'].includes(r.name),
  );
  it.each(passesOn)('$name fails with the command error text unchanged', async ({ run }) => {
    invoke.mockRejectedValue('Cofre está bloqueado.');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { api } = makeApi();
    await expect(run(api)).rejects.toBe('Cofre está bloqueado.');
  });

  type Policy = { name: string; run: (api: VaultApi) => Promise<unknown>; result: unknown; logs: 'error' | 'warn' };
  const policies: Policy[] = [
    // A failing check must never offer the create form, which would replace the vault on disk.
    { name: 'checkVaultExists answers that a vault exists', run: (a) => a.checkVaultExists(), result: true, logs: 'error' },
    { name: 'lockVault swallows the failure', run: (a) => a.lockVault(), result: undefined, logs: 'error' },
    { name: 'generateRandomPassword uses the page generator', run: (a) => a.generateRandomPassword(passwordOptions), result: 'abcd', logs: 'warn' },
    { name: 'generatePassphrase uses the page generator', run: (a) => a.generatePassphrase(passphraseOptions), result: 'Amigo-Azul', logs: 'warn' },
    { name: 'checkPasswordBreach answers none', run: (a) => a.checkPasswordBreach('x'), result: null, logs: 'warn' },
  ];
  it.each(policies)('on failure $name', async ({ run, result, logs }) => {
    invoke.mockRejectedValue('falhou');
    const log = vi.spyOn(console, logs).mockImplementation(() => {});
    const { api } = makeApi();
    await expect(run(api)).resolves.toEqual(result);
    expect(log).toHaveBeenCalledWith(expect.any(String), 'falhou');
  });

  it('opens the address in a new browsing context when open_external_url fails', async () => {
    invoke.mockRejectedValue('sem navegador');
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { api, openWindow } = makeApi();
    await api.openExternalUrl('https://example.org/a');
    expect(openWindow).toHaveBeenCalledWith('https://example.org/a');
  });

  it('sends a save after the frame showing its change, and a lock asked meanwhile after the save', async () => {
    const frames: Array<() => void> = [];
    invoke.mockResolvedValue(null);
    const { api } = makeApi({ afterPaint: (run) => frames.push(run) });
    await api.checkVaultExists();
    const saved = api.saveVault(vault);
    const locked = api.lockVault();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(invoke.mock.calls.map(([cmd]) => cmd)).toEqual(['vault_exists']);
    for (const run of frames.splice(0)) run();
    await Promise.all([saved, locked]);
    expect(invoke.mock.calls.map(([cmd]) => cmd)).toEqual(['vault_exists', 'save_vault', 'lock_vault']);
  });

  it('counts a failed bridge load as the command failing, and loads again next time', async () => {
    const loadBridge = vi
      .fn<VaultApiDeps['loadBridge']>()
      .mockRejectedValueOnce(new Error('chunk missing'))
      .mockResolvedValue({ invoke: async () => vault });
    const { api } = makeApi({ loadBridge });
    await expect(api.unlockVault('x')).rejects.toThrow('chunk missing');
    await expect(api.unlockVault('x')).resolves.toEqual(vault);
    await expect(api.unlockVault('x')).resolves.toEqual(vault);
    expect(loadBridge).toHaveBeenCalledTimes(2);
  });

  it('makes the in-shell test afresh at every operation', async () => {
    delete window.__TARVEK_BRIDGE__;
    const { api } = makeApi({ loadPreview: () => import('./preview') });
    await expect(api.checkVaultExists()).resolves.toBe(false);
    window.__TARVEK_BRIDGE__ = { invoke };
    invoke.mockResolvedValue(true);
    await expect(api.checkVaultExists()).resolves.toBe(true);
    expect(api.isConnected()).toBe(true);
  });
});

describe('VaultApi outside the shell without the preview', () => {
  beforeEach(() => {
    delete window.__TARVEK_BRIDGE__;
  });

  it.each(rows)('$name fails instead of answering from local storage', async ({ run }) => {
    const { api } = makeApi();
    await expect(run(api)).rejects.toBe(BRIDGE_MISSING);
    expect(localStorage.length).toBe(0);
  });

  it('reports itself as not connected', () => {
    expect(makeApi().api.isConnected()).toBe(false);
  });
});

describe('breach check', () => {
  // SHA-1("password") = 5BAA61E4C9B93F3F0682250B6CF8331B7EE68FD8
  const suffix = '1E4C9B93F3F0682250B6CF8331B7EE68FD8';
  const range = (body: string, status = 200) => new Response(body, { status });

  it.each([
    { name: 'in the shell', shell: true },
    { name: 'in the preview', shell: false },
  ])('sends only the prefix, with padding asked for, $name', async ({ shell }) => {
    if (!shell) delete window.__TARVEK_BRIDGE__;
    invoke.mockImplementation(async (cmd: string) =>
      cmd === 'get_password_hibp_hashes' ? ['5BAA6', suffix] : 42,
    );
    const { api, fetch } = makeApi({ loadPreview: () => import('./preview') });
    fetch.mockResolvedValue(range(`0018A45C4D1DEF81644B54AB7F969B88D65:1\r\n${suffix.toLowerCase()}:42\r\n`));
    await expect(api.checkPasswordBreach('password')).resolves.toBe(42);
    expect(fetch).toHaveBeenCalledWith('http://127.0.0.1:9/hibp/range/5BAA6', {
      method: 'GET',
      headers: { 'Add-Padding': 'true' },
    });
    if (shell) {
      expect(invoke).toHaveBeenCalledWith('parse_hibp_matches', { responseBody: expect.stringContaining(':42'), suffix });
    }
  });

  it('makes no request for an empty password', async () => {
    const { api, fetch } = makeApi();
    await expect(api.checkPasswordBreach('')).resolves.toBeNull();
    expect(fetch).not.toHaveBeenCalled();
    expect(invoke).not.toHaveBeenCalled();
  });

  it.each([
    { name: 'a 404 answer', body: 'nope', status: 404, expected: null },
    { name: 'a padded line of count 0', body: `${suffix}:0\n`, status: 200, expected: 0 },
    { name: 'no matching line', body: 'AAAAA:3\n', status: 200, expected: null },
    { name: 'a count that is no number', body: `${suffix}:x\n`, status: 200, expected: 0 },
  ])('in the preview answers $expected for $name', async ({ body, status, expected }) => {
    delete window.__TARVEK_BRIDGE__;
    const { api, fetch } = makeApi({ loadPreview: () => import('./preview') });
    fetch.mockResolvedValue(range(body, status));
    await expect(api.checkPasswordBreach('password')).resolves.toBe(expected);
  });

  it('answers none and warns when the request fails', async () => {
    delete window.__TARVEK_BRIDGE__;
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { api, fetch } = makeApi({ loadPreview: () => import('./preview') });
    fetch.mockRejectedValue(new TypeError('blocked'));
    await expect(api.checkPasswordBreach('password')).resolves.toBeNull();
    expect(warn).toHaveBeenCalledWith('Falha ao verificar vazamento HIBP:', expect.any(TypeError));
  });

  // The health dialog must tell "not listed" from "could not be checked".
  it.each([
    { name: 'a listed password', answer: async () => range(`${suffix}:7\n`), parsed: 7, outcome: { checked: true, count: 7 } },
    { name: 'an unlisted password', answer: async () => range('AAAAA:3\n'), parsed: null, outcome: { checked: true, count: null } },
    { name: 'a 503 answer', answer: async () => range('busy', 503), parsed: null, outcome: { checked: false } },
    { name: 'a refused request', answer: () => Promise.reject(new TypeError('blocked')), parsed: null, outcome: { checked: false } },
  ])('lookUpPasswordBreach in the shell reports $name', async ({ answer, parsed, outcome }) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    invoke.mockImplementation(async (cmd: string) => (cmd === 'get_password_hibp_hashes' ? ['5BAA6', suffix] : parsed));
    const { api, fetch } = makeApi();
    fetch.mockImplementation(answer);
    await expect(api.lookUpPasswordBreach('password')).resolves.toEqual(outcome);
  });

  it('lookUpPasswordBreach reports a failed hashing command as not checked', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    invoke.mockRejectedValue('falhou');
    const { api, fetch } = makeApi();
    await expect(api.lookUpPasswordBreach('password')).resolves.toEqual({ checked: false });
    expect(fetch).not.toHaveBeenCalled();
  });
});

const shaped = login({ username: 'ana', password: 'p' }, { folder: { Custom: 'Viagens' }, tags: ['a'] });
const shapedVault = sampleVault([shaped]);
const withItem = (change: object) => ({ ...shapedVault, items: [{ ...shaped, ...change }] });

describe('an answer of the wrong shape', () => {
  const bad = (command: string, where: string, expected: string) =>
    `Resposta inválida do comando ${command}: em ${where}, esperava-se ${expected}.`;

  it.each([
    { name: 'a title that is a number', answer: withItem({ title: 5 }), where: 'resposta.items[0].title', expected: 'um texto' },
    { name: 'a missing field', answer: { ...shapedVault, items: undefined }, where: 'resposta.items', expected: 'uma lista' },
    { name: 'no object at all', answer: 'cofre', where: 'resposta', expected: 'um objeto' },
    { name: 'a category the page does not know', answer: withItem({ category: 'Carro' }), where: 'resposta.items[0].category', expected: 'um de Login, Wifi, CreditCard, PersonalDocument, SecureNote, Address, Passkey, SecureFile' },
    { name: 'data of two kinds', answer: withItem({ data: { Login: {}, Wifi: {} } }), where: 'resposta.items[0].data', expected: 'uma só chave, o tipo do item' },
    { name: 'data of an unknown kind', answer: withItem({ data: { Carro: {} } }), where: 'resposta.items[0].data.Carro', expected: 'um de Login, Wifi, CreditCard, PersonalDocument, SecureNote, Address, Passkey, SecureFile' },
    { name: 'a payload field of the wrong kind', answer: withItem({ data: { Wifi: { ssid: 'x', password: '', security: '', hidden: 'não' } } }), where: 'resposta.items[0].data.Wifi.hidden', expected: 'verdadeiro ou falso' },
    { name: 'a custom folder without a name', answer: withItem({ folder: { Custom: null } }), where: 'resposta.items[0].folder.Custom', expected: 'um texto' },
    { name: 'an unknown folder', answer: withItem({ folder: 'Lixo' }), where: 'resposta.items[0].folder', expected: 'um de Personal, Family, Finance, Work' },
  ])('fails the unlock with a clear text for $name', async ({ answer, where, expected }) => {
    invoke.mockResolvedValue(answer);
    await expect(makeApi().api.unlockVault('s')).rejects.toBe(bad('unlock_vault', where, expected));
  });

  it.each([
    { name: 'a code pair with a text count', run: (a: VaultApi) => a.getTotpToken('X'), cmd: 'get_totp_token', answer: ['123456', '30'], where: 'resposta[1]', expected: 'um número' },
    { name: 'an import answer that is no pair', run: (a: VaultApi) => a.importKaspersky('c', 'Work'), cmd: 'import_kaspersky_file', answer: { count: 1 }, where: 'resposta', expected: 'uma lista de dois valores' },
    { name: 'a session without its address', run: (a: VaultApi) => a.createConnectSession('pair'), cmd: 'create_connect_session', answer: { session_id: 's', mode: 'pair', approved: false, unlocked: false, created_at: 1 }, where: 'resposta.mobile_url', expected: 'um texto' },
    { name: 'a status whose vault is no vault', run: (a: VaultApi) => a.checkConnectStatus('s'), cmd: 'check_connect_status', answer: { session_id: 's', mode: 'unlock', approved: true, unlocked: true, expired: false, vault: [] }, where: 'resposta.vault', expected: 'um objeto' },
    { name: 'a paired device without a name', run: (a: VaultApi) => a.hasPairedDevice(), cmd: 'has_paired_device', answer: { device_id: 'd', paired_at: 1 }, where: 'resposta.device_name', expected: 'um texto' },
    { name: 'an address that is no text', run: (a: VaultApi) => a.getLocalLanIp(), cmd: 'get_local_lan_ip', answer: 7, where: 'resposta', expected: 'um texto' },
  ])('fails with a clear text for $name', async ({ run, cmd, answer, where, expected }) => {
    invoke.mockResolvedValue(answer);
    await expect(run(makeApi().api)).rejects.toBe(bad(cmd, where, expected));
  });

  it('reports a broken update answer as it reports a failed check', async () => {
    invoke.mockResolvedValue({ current_version: '1', latest_version: '2', download_url: '', release_date: null });
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    await expect(makeApi().api.checkAppUpdate()).rejects.toBe(bad('check_app_update', 'resposta.has_update', 'verdadeiro ou falso'));
    expect(log).toHaveBeenCalledWith('Falha no comando check_app_update:', bad('check_app_update', 'resposta.has_update', 'verdadeiro ou falso'));
  });

  it.each<{ name: string; run: (a: VaultApi) => Promise<unknown>; answer: unknown; result: unknown; logs: 'error' | 'warn' }>([
    // A "no" the backend never gave would offer the create form over the user's vault.
    { name: 'the vault check answers that a vault exists', run: (a: VaultApi) => a.checkVaultExists(), answer: 'false', result: true, logs: 'error' },
    { name: 'the password generator uses the page generator', run: (a: VaultApi) => a.generateRandomPassword({ length: 3, uppercase: false, lowercase: false, numbers: true, symbols: false, exclude_ambiguous: false }), answer: 42, result: expect.stringMatching(/^[0-9]{3}$/), logs: 'warn' },
    { name: 'the breach lookup answers not checked', run: (a: VaultApi) => a.lookUpPasswordBreach('x'), answer: ['5BAA6'], result: { checked: false }, logs: 'warn' },
  ])('goes to the row policy: $name', async ({ run, answer, result, logs }) => {
    invoke.mockResolvedValue(answer);
    const log = vi.spyOn(console, logs).mockImplementation(() => {});
    await expect(run(makeApi().api)).resolves.toEqual(result);
    expect(log).toHaveBeenCalledWith(expect.any(String), expect.stringContaining('Resposta inválida do comando'));
  });
});

describe('an answer of the right shape', () => {
  // A field a newer backend adds must survive the round trip: the page saves the vault it was given.
  it('is handed on as it came, fields the page does not know included', async () => {
    const answer = { ...withItem({ extra: { kept: true } }), also: 1 };
    invoke.mockResolvedValue(answer);
    await expect(makeApi().api.unlockVault('s')).resolves.toBe(answer);
  });

  it.each([
    { name: 'an absent paired device', run: (a: VaultApi) => a.hasPairedDevice(), answer: undefined, result: null },
    { name: 'an absent breach count', run: (a: VaultApi) => a.lookUpPasswordBreach('x'), answer: undefined, result: { checked: true, count: null } },
    {
      name: 'an update answer with the reason it cannot install',
      run: (a: VaultApi) => a.checkAppUpdate(),
      answer: { current_version: '1', latest_version: '2', has_update: true, download_url: '', release_date: null, install_blocked: 'Pasta somente leitura.' },
      result: { current_version: '1', latest_version: '2', has_update: true, download_url: '', release_date: null, install_blocked: 'Pasta somente leitura.' },
    },
  ])('is read for $name', async ({ run, answer, result }) => {
    invoke.mockImplementation(async (cmd: string) => (cmd === 'get_password_hibp_hashes' ? ['5BAA6', 'B'] : answer));
    const { api, fetch } = makeApi();
    fetch.mockResolvedValue(new Response('AAAAA:1\n'));
    await expect(run(api)).resolves.toEqual(result);
  });
});
