import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import backendCommands from './backend-commands.json';
import { commands } from './commands';
import { createVaultApi, type VaultApi } from './vault-api';
import { login, sampleVault } from '../test/records';

// The backend's list is written from its own command table (a C++ test checks it against the table).
it('has one row per backend command, in the backend order and with its argument keys', () => {
  const rows = Object.entries(commands).map(([name, row]) => ({ name, args: [...row.keys] }));
  expect(rows).toEqual(backendCommands);
});

const item = login({ username: 'ana', password: 'p' }, { folder: { Custom: 'Viagens' }, tags: ['a'] });
const vault = sampleVault([item]);
const withItem = (change: object) => ({ ...vault, items: [{ ...item, ...change }] });

let invoke: ReturnType<typeof vi.fn>;
beforeEach(() => {
  invoke = vi.fn();
  window.__TARVEK_BRIDGE__ = { invoke };
});
afterEach(() => {
  delete window.__TARVEK_BRIDGE__;
});

const settings = { hibpBaseUrl: 'http://127.0.0.1:9/h', updateBaseUrl: 'http://127.0.0.1:9/u' };
const api = () => createVaultApi({ loadPreview: null, settings });

describe('an answer of the wrong shape', () => {
  const bad = (command: string, where: string, expected: string) =>
    `Resposta inválida do comando ${command}: em ${where}, esperava-se ${expected}.`;

  it.each([
    { name: 'a title that is a number', answer: withItem({ title: 5 }), where: 'resposta.items[0].title', expected: 'um texto' },
    { name: 'a missing field', answer: { ...vault, items: undefined }, where: 'resposta.items', expected: 'uma lista' },
    { name: 'no object at all', answer: 'cofre', where: 'resposta', expected: 'um objeto' },
    { name: 'a category the page does not know', answer: withItem({ category: 'Carro' }), where: 'resposta.items[0].category', expected: 'um de Login, Wifi, CreditCard, PersonalDocument, SecureNote, Address, Passkey, SecureFile' },
    { name: 'data of two kinds', answer: withItem({ data: { Login: {}, Wifi: {} } }), where: 'resposta.items[0].data', expected: 'uma só chave, o tipo do item' },
    { name: 'data of an unknown kind', answer: withItem({ data: { Carro: {} } }), where: 'resposta.items[0].data.Carro', expected: 'um de Login, Wifi, CreditCard, PersonalDocument, SecureNote, Address, Passkey, SecureFile' },
    { name: 'a payload field of the wrong kind', answer: withItem({ data: { Wifi: { ssid: 'x', password: '', security: '', hidden: 'não' } } }), where: 'resposta.items[0].data.Wifi.hidden', expected: 'verdadeiro ou falso' },
    { name: 'a custom folder without a name', answer: withItem({ folder: { Custom: null } }), where: 'resposta.items[0].folder.Custom', expected: 'um texto' },
    { name: 'an unknown folder', answer: withItem({ folder: 'Lixo' }), where: 'resposta.items[0].folder', expected: 'um de Personal, Family, Finance, Work' },
  ])('fails the unlock with a clear text for $name', async ({ answer, where, expected }) => {
    invoke.mockResolvedValue(answer);
    await expect(api().unlockVault('s')).rejects.toBe(bad('unlock_vault', where, expected));
  });

  it.each([
    { name: 'a code pair with a text count', run: () => api().getTotpToken('X'), cmd: 'get_totp_token', answer: ['123456', '30'], where: 'resposta[1]', expected: 'um número' },
    { name: 'an import answer that is no pair', run: () => api().importKaspersky('c', 'Work'), cmd: 'import_kaspersky_file', answer: { count: 1 }, where: 'resposta', expected: 'uma lista de dois valores' },
    { name: 'a session without its address', run: () => api().createConnectSession('pair'), cmd: 'create_connect_session', answer: { session_id: 's', mode: 'pair', approved: false, unlocked: false, created_at: 1 }, where: 'resposta.mobile_url', expected: 'um texto' },
    { name: 'a status whose vault is no vault', run: () => api().checkConnectStatus('s'), cmd: 'check_connect_status', answer: { session_id: 's', mode: 'unlock', approved: true, unlocked: true, expired: false, vault: [] }, where: 'resposta.vault', expected: 'um objeto' },
    { name: 'a paired device without a name', run: () => api().hasPairedDevice(), cmd: 'has_paired_device', answer: { device_id: 'd', paired_at: 1 }, where: 'resposta.device_name', expected: 'um texto' },
    { name: 'an address that is no text', run: () => api().getLocalLanIp(), cmd: 'get_local_lan_ip', answer: 7, where: 'resposta', expected: 'um texto' },
  ])('fails with a clear text for $name', async ({ run, cmd, answer, where, expected }) => {
    invoke.mockResolvedValue(answer);
    await expect(run()).rejects.toBe(bad(cmd, where, expected));
  });

  it('reports a broken update answer as it reports a failed check', async () => {
    invoke.mockResolvedValue({ current_version: '1', latest_version: '2', download_url: '', release_date: null });
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    await expect(api().checkAppUpdate()).rejects.toBe(bad('check_app_update', 'resposta.has_update', 'verdadeiro ou falso'));
    expect(log).toHaveBeenCalledWith('Falha no comando check_app_update:', bad('check_app_update', 'resposta.has_update', 'verdadeiro ou falso'));
  });

  it.each([
    // A "no" the backend never gave would offer the create form over the user's vault.
    { name: 'the vault check answers that a vault exists', run: () => api().checkVaultExists(), answer: 'false', result: true, logs: 'error' as const },
    { name: 'the password generator uses the page generator', run: () => api().generateRandomPassword({ length: 3, uppercase: false, lowercase: false, numbers: true, symbols: false, exclude_ambiguous: false }), answer: 42, result: expect.stringMatching(/^[0-9]{3}$/), logs: 'warn' as const },
    { name: 'the breach lookup answers not checked', run: () => api().lookUpPasswordBreach('x'), answer: ['5BAA6'], result: { checked: false }, logs: 'warn' as const },
  ])('goes to the row policy: $name', async ({ run, answer, result, logs }) => {
    invoke.mockResolvedValue(answer);
    const log = vi.spyOn(console, logs).mockImplementation(() => {});
    await expect(run()).resolves.toEqual(result);
    expect(log).toHaveBeenCalledWith(expect.any(String), expect.stringContaining('Resposta inválida do comando'));
  });
});

describe('an answer of the right shape', () => {
  // A field a newer backend adds must survive the round trip: the page saves the vault it was given.
  it('is handed on as it came, fields the page does not know included', async () => {
    const answer = { ...withItem({ extra: { kept: true } }), also: 1 };
    invoke.mockResolvedValue(answer);
    await expect(api().unlockVault('s')).resolves.toBe(answer);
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
    const fetch = vi.fn<typeof globalThis.fetch>().mockResolvedValue(new Response('AAAAA:1\n'));
    invoke.mockImplementation(async (cmd: string) => (cmd === 'get_password_hibp_hashes' ? ['5BAA6', 'B'] : answer));
    await expect(run(createVaultApi({ loadPreview: null, fetch, settings }))).resolves.toEqual(result);
  });
});
