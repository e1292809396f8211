import { describe, expect, it, vi } from 'vitest';
import { createVaultApi } from './vault-api';
import { HAS_MASTER_KEY, PAIRED_DEVICE_KEY, VAULT_DATA_KEY } from './preview';
import type { Vault } from './types';

// No bridge on window here: every operation takes the preview's road.
function previewApi(now = '2026-05-01T10:00:00.000Z') {
  let clock = new Date(now);
  let ids = 0;
  const fetch = vi.fn<typeof globalThis.fetch>();
  const api = createVaultApi({
    loadPreview: () => import('./preview'),
    fetch,
    now: () => clock,
    newUuid: () => `00000000-0000-4000-8000-00000000000${ids++}`,
    settings: { hibpBaseUrl: 'http://127.0.0.1:9/hibp', updateBaseUrl: 'http://127.0.0.1:9/upd' },
  });
  return { api, fetch, setNow: (t: string) => (clock = new Date(t)) };
}

const stored = (): Vault => JSON.parse(localStorage.getItem(VAULT_DATA_KEY) ?? 'null') as Vault;

describe('preview on a fresh profile', () => {
  it('answers the demo vault first and then needs four characters', async () => {
    const { api } = previewApi();
    await expect(api.checkVaultExists()).resolves.toBe(false);

    const demo = await api.unlockVault('');
    expect(demo).toEqual({
      id: 'vault-001',
      name: 'Meu Cofre',
      version: 1,
      items: [],
      created_at: '2026-05-01T10:00:00.000Z',
      updated_at: '2026-05-01T10:00:00.000Z',
    });
    expect(localStorage.getItem(HAS_MASTER_KEY)).toBe('true');
    await expect(api.checkVaultExists()).resolves.toBe(true);

    await expect(api.unlockVault('abc')).rejects.toBe('Senha mestra deve ter pelo menos 4 caracteres.');
    await expect(api.unlockVault('abcd')).resolves.toEqual(demo);
  });

  it.each([
    { name: '', expected: 'Meu Cofre' },
    { name: 'Casa', expected: 'Casa' },
  ])('createVault("$name") makes a vault named $expected', async ({ name, expected }) => {
    const { api } = previewApi();
    const v = await api.createVault(name, 'ignored');
    expect(v).toMatchObject({ name: expected, version: 1, items: [], id: '00000000-0000-4000-8000-000000000000' });
    expect(stored()).toEqual(v);
    await expect(api.checkVaultExists()).resolves.toBe(true);
  });

  it('saveVault stamps updated_at and stores the vault', async () => {
    const { api, setNow } = previewApi();
    const v = await api.createVault('Casa', 'x');
    setNow('2026-05-02T08:30:00.123Z');
    await api.saveVault({ ...v, name: 'Outro' });
    expect(stored()).toMatchObject({ name: 'Outro', updated_at: '2026-05-02T08:30:00.123Z', created_at: v.created_at });
  });

  it('reads and removes the paired-device record', async () => {
    const { api } = previewApi();
    await expect(api.hasPairedDevice()).resolves.toBeNull();
    localStorage.setItem(PAIRED_DEVICE_KEY, JSON.stringify({ device_id: 'd', device_name: 'Fone', paired_at: 5 }));
    await expect(api.hasPairedDevice()).resolves.toEqual({ device_id: 'd', device_name: 'Fone', paired_at: 5 });
    await api.unpairDevice();
    expect(localStorage.getItem(PAIRED_DEVICE_KEY)).toBeNull();
  });

  it('gives a connect session that never advances', async () => {
    const { api } = previewApi('2026-05-01T10:00:00.500Z');
    const s = await api.createConnectSession('unlock');
    expect(s).toEqual({
      session_id: `mock-session-${Date.parse('2026-05-01T10:00:00.500Z')}`,
      mode: 'unlock',
      mobile_url: 'http://127.0.0.1:48520/mobile?mode=unlock&session=mock-session-001',
      approved: false,
      unlocked: false,
      created_at: Math.floor(Date.parse('2026-05-01T10:00:00.500Z') / 1000),
    });
    await expect(api.checkConnectApproval(s.session_id)).resolves.toBe(false);
  });

  it('counts the TOTP seconds down within the 30-second step', async () => {
    const { api } = previewApi('2026-05-01T10:00:07.000Z');
    await expect(api.getTotpToken('any')).resolves.toEqual(['123456', 23]);
  });
});

describe('preview import', () => {
  it('adds nothing and saves nothing when the header names neither website nor login', async () => {
    const { api } = previewApi();
    const before = await api.createVault('Casa', 'x');
    const result = await api.importKaspersky('name,url,user\nA,b,c,d,e\n', 'Work');
    expect(result.count).toBe(0);
    expect(stored()).toEqual(before);
  });

  it('turns each usable line into a login in the chosen folder', async () => {
    const { api } = previewApi();
    await api.createVault('Casa', 'x');
    const csv = [
      'Account,Website,Login name,Login,Password,Comment',
      '"Banco", https://banco.example ,,ana,"p,w",nota',
      ",'https://x.example',sam,x@y,pw2,",
      'Loja,,lu,,pw3',
      ',,,,',
      'short,line',
    ].join('\n');
    const { count, vault } = await api.importKaspersky(csv, 'Finance');
    expect(count).toBe(3);
    // Quotes do not protect a comma: "p,w" splits into two cells.
    expect(vault.items.map((i) => [i.title, i.folder, i.notes, i.data])).toEqual([
      ['Banco', 'Finance', 'w', { Login: { username: 'ana', password: 'p', url: 'https://banco.example', totp_secret: null } }],
      ['https://x.example', 'Finance', null, { Login: { username: 'x@y', password: 'pw2', url: 'https://x.example', totp_secret: null } }],
      ['Loja', 'Finance', null, { Login: { username: 'lu', password: 'pw3', url: '', totp_secret: null } }],
    ]);
    expect(vault.items[0]).toMatchObject({ category: 'Login', favorite: false, tags: ['Kaspersky'] });
    expect(stored().items).toHaveLength(3);
  });
});

describe('preview update check', () => {
  it.each([
    { name: 'a published version', answer: () => new Response('{"passwords":"2.0.0","releasedAt":"2026-10-01"}'), latest: '2.0.0', date: '2026-10-01' },
    { name: 'an empty version', answer: () => new Response('{"passwords":""}'), latest: '1.0.0', date: null },
    { name: 'a failed answer', answer: () => new Response('', { status: 500 }), latest: '1.0.0', date: '2026-09-12' },
  ])('reads $name', async ({ answer, latest, date }) => {
    const { api, fetch } = previewApi('2026-05-01T10:00:00.000Z');
    fetch.mockResolvedValue(answer());
    await expect(api.checkAppUpdate()).resolves.toEqual({
      current_version: '0.1.0',
      latest_version: latest,
      has_update: true,
      download_url: 'http://127.0.0.1:9/upd/downloads/Tarvek-Passwords-Setup.exe',
      release_date: date,
    });
    expect(fetch).toHaveBeenCalledWith(`http://127.0.0.1:9/upd/version.json?_=${Date.parse('2026-05-01T10:00:00.000Z')}`);
  });

  it('warns and gives the fixed answer when the request fails', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { api, fetch } = previewApi();
    fetch.mockRejectedValue(new TypeError('offline'));
    await expect(api.checkAppUpdate()).resolves.toMatchObject({ latest_version: '1.0.0', release_date: '2026-09-12' });
    expect(warn).toHaveBeenCalledWith('Web update check failed:', expect.any(TypeError));
  });

  it('simulates an install after 1500 ms with the setup address', async () => {
    vi.useFakeTimers();
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    const { api } = previewApi();
    const done = api.installAppUpdate('');
    await vi.advanceTimersByTimeAsync(1499);
    expect(log).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(log).toHaveBeenCalledWith('[Web Mock] Atualização simulada com download_url:', 'http://127.0.0.1:9/upd/downloads/Tarvek-Passwords-Setup.exe');
    vi.useRealTimers();
  });
});
