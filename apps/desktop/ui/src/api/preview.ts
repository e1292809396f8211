// The gateway's answers outside the desktop shell (development build only): everything from the
// browser's local storage and the page's own generators, so every screen can be tried without a backend.
import type { ConnectSession, ImportResult, PairedDeviceInfo, UpdateInfo, Vault, VaultFolder, VaultItem } from './types';
import { countInRangeAnswer, sha1Parts } from './breach';
import type { CommandAnswers } from './commands';
import { setupUrl, type PageSettings } from './settings';
import { generatePassphrase, generatePassword } from '../lib/generators';
import type { RandomWords } from '../lib/random';

export const HAS_MASTER_KEY = 'tarvek_has_master';
export const VAULT_DATA_KEY = 'tarvek_vault_data';
export const PAIRED_DEVICE_KEY = 'mock_paired_device';

export type PreviewDeps = {
  storage: Storage;
  now: () => Date;
  newUuid: () => string;
  fetch: typeof fetch;
  settings: PageSettings;
  random: RandomWords;
  openWindow: (url: string) => void;
};

/** Every command answered from local storage and the page itself. */
export function createPreview(deps: PreviewDeps): CommandAnswers {
  const { storage, now, newUuid, settings } = deps;
  const loadedAt = now().toISOString();
  const demoVault = (): Vault => ({
    id: 'vault-001',
    name: 'Meu Cofre',
    version: 1,
    created_at: loadedAt,
    updated_at: loadedAt,
    items: [],
  });

  const storedVault = (): Vault | null => {
    const text = storage.getItem(VAULT_DATA_KEY);
    return text ? (JSON.parse(text) as Vault) : null;
  };
  const storeVault = (vault: Vault) => storage.setItem(VAULT_DATA_KEY, JSON.stringify(vault));

  const saveVault = (vault: Vault) => {
    storeVault({ ...vault, updated_at: now().toISOString() });
  };

  const fallbackUpdate = (): UpdateInfo => ({
    current_version: '0.1.0',
    latest_version: '1.0.0',
    has_update: true,
    download_url: setupUrl(settings),
    release_date: '2026-09-12',
  });

  const createConnectSession = (mode: string): ConnectSession => {
    const t = now().getTime();
    const url = new URL('http://127.0.0.1:48520/mobile');
    url.searchParams.set('mode', mode);
    url.searchParams.set('session', 'mock-session-001');
    return {
      session_id: `mock-session-${t}`,
      mode,
      mobile_url: url.toString(),
      approved: false,
      unlocked: false,
      created_at: Math.floor(t / 1000),
    };
  };

  return {
    vault_exists: (): boolean => Boolean(storage.getItem(HAS_MASTER_KEY)),

    unlock_vault(masterPassword: string): Vault {
      const stored = storedVault();
      if (!stored) {
        const demo = demoVault();
        storage.setItem(HAS_MASTER_KEY, 'true');
        storeVault(demo);
        return demo;
      }
      if (masterPassword.length < 4) throw 'Senha mestra deve ter pelo menos 4 caracteres.';
      return stored;
    },

    lock_vault: () => undefined,

    save_vault: saveVault,

    create_vault(name: string): Vault {
      const at = now().toISOString();
      const vault: Vault = { id: newUuid(), name: name || 'Meu Cofre', version: 1, items: [], created_at: at, updated_at: at };
      storage.setItem(HAS_MASTER_KEY, 'true');
      storeVault(vault);
      return vault;
    },

    generate_random_password: (options) => generatePassword(options, deps.random),

    generate_passphrase: (options) => generatePassphrase(options, deps.random),

    get_totp_token(): [string, number] {
      return ['123456', 30 - (Math.floor(now().getTime() / 1000) % 30)];
    },

    import_kaspersky_file(content: string, targetFolder: string): ImportResult {
      const lines = content.split('\n');
      const vault = storedVault() ?? demoVault();
      const header = lines[0] ?? '';
      const lower = header.toLowerCase();
      let count = 0;
      const added: VaultItem[] = [];
      if (header.includes(',') && (lower.includes('website') || lower.includes('login'))) {
        for (const line of lines.slice(1)) {
          const cells = line.split(',').map((c) => c.trim().replace(/^["']/, '').replace(/["']$/, ''));
          if (cells.length < 4 || (!cells[0] && !cells[3])) continue;
          const at = now().toISOString();
          added.push({
            id: newUuid(),
            title: cells[0] || cells[1] || 'Conta Kaspersky',
            category: 'Login',
            folder: targetFolder as VaultFolder,
            favorite: false,
            notes: cells[5] ? cells[5] : null,
            tags: ['Kaspersky'],
            data: {
              Login: {
                username: cells[3] || cells[2] || '',
                password: cells[4] ?? '',
                url: cells[1] ?? '',
                totp_secret: null,
              },
            },
            created_at: at,
            updated_at: at,
          });
          count += 1;
        }
      }
      const result = { ...vault, items: [...vault.items, ...added] };
      if (count > 0) saveVault(result);
      return { count, vault: count > 0 ? result : vault };
    },

    get_connect_session: () => createConnectSession('pair'),

    create_connect_session: createConnectSession,

    check_connect_approval: () => false,

    check_connect_status: (sessionId) => ({
      session_id: sessionId,
      mode: 'unlock',
      approved: false,
      unlocked: false,
      expired: false,
      vault: null,
    }),

    has_paired_device(): PairedDeviceInfo | null {
      const text = storage.getItem(PAIRED_DEVICE_KEY);
      return text === null ? null : (JSON.parse(text) as PairedDeviceInfo);
    },

    unpair_device(): void {
      storage.removeItem(PAIRED_DEVICE_KEY);
    },

    get_password_hibp_hashes: sha1Parts,

    parse_hibp_matches: countInRangeAnswer,

    open_external_url: (url) => deps.openWindow(url),

    get_local_lan_ip: () => '127.0.0.1',

    async check_app_update(): Promise<UpdateInfo> {
      try {
        const answer = await deps.fetch(`${settings.updateBaseUrl}/version.json?_=${now().getTime()}`);
        if (!answer.ok) return fallbackUpdate();
        const body = (await answer.json()) as { passwords?: unknown; releasedAt?: unknown };
        const latest = typeof body.passwords === 'string' && body.passwords !== '' ? body.passwords : '1.0.0';
        return {
          current_version: '0.1.0',
          latest_version: latest,
          has_update: latest !== '0.1.0',
          download_url: setupUrl(settings),
          release_date: typeof body.releasedAt === 'string' ? body.releasedAt : null,
        };
      } catch (error) {
        console.warn('Web update check failed:', error);
        return fallbackUpdate();
      }
    },

    async install_app_update(address: string): Promise<void> {
      await new Promise((resolve) => setTimeout(resolve, 1500));
      console.log('[Web Mock] Atualização simulada com download_url:', address);
    },
  };
}
