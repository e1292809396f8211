// The page's one gateway to the backend: one operation per command. Only this module reaches the
// bridge; it types each answer and applies each operation's failure policy.
import type {
  ConnectSession,
  ConnectStatus,
  ImportResult,
  PairedDeviceInfo,
  PassphraseOptions,
  PasswordOptions,
  UpdateInfo,
  Vault,
} from './types';
import { countInRangeAnswer, fetchRange, sha1Parts } from './breach';
import { commandQueue, type BridgeModule } from './command-queue';
import type { Preview } from './preview';
import { pageSettings, setupUrl, type PageSettings } from './settings';
import { newUuid } from './uuid';
import { afterPaint } from '../lib/after-paint';
import { generatePassphrase, generatePassword } from '../lib/generators';
import { cryptoRandomWords, type RandomWords } from '../lib/random';

export type VaultApi = {
  /** False only in a build without the preview when the shell's bridge is missing. */
  isConnected(): boolean;
  checkVaultExists(): Promise<boolean>;
  unlockVault(masterPassword: string): Promise<Vault>;
  lockVault(): Promise<void>;
  getTotpToken(secret: string): Promise<[string, number]>;
  createVault(name: string, masterPassword: string): Promise<Vault>;
  saveVault(vault: Vault): Promise<void>;
  generateRandomPassword(options: PasswordOptions): Promise<string>;
  generatePassphrase(options: PassphraseOptions): Promise<string>;
  importKaspersky(content: string, targetFolder: string): Promise<ImportResult>;
  hasPairedDevice(): Promise<PairedDeviceInfo | null>;
  unpairDevice(): Promise<void>;
  createConnectSession(mode: string): Promise<ConnectSession>;
  checkConnectStatus(sessionId: string): Promise<ConnectStatus>;
  getConnectSession(): Promise<ConnectSession>;
  checkConnectApproval(sessionId: string): Promise<boolean>;
  getLocalLanIp(): Promise<string>;
  /** Number of breaches, or null when none was found or the check could not be made. */
  checkPasswordBreach(password: string): Promise<number | null>;
  /** The same check, telling a password that was not found from one that could not be checked. */
  lookUpPasswordBreach(password: string): Promise<BreachOutcome>;
  checkAppUpdate(): Promise<UpdateInfo>;
  installAppUpdate(downloadUrl: string): Promise<void>;
  openExternalUrl(url: string): Promise<void>;
};

/** `count` is null when the range answer does not list the password. */
export type BreachOutcome = { checked: true; count: number | null } | { checked: false };

type PreviewModule = typeof import('./preview');

export type VaultApiDeps = {
  /** Outside the shell: the answers from local storage (development build), or null to fail. */
  loadPreview: (() => Promise<PreviewModule>) | null;
  loadBridge: () => Promise<BridgeModule>;
  fetch: typeof fetch;
  storage: Storage;
  now: () => Date;
  random: RandomWords;
  newUuid: () => string;
  openWindow: (url: string) => void;
  settings: PageSettings;
  /** Calls back once the frame showing the latest change has been drawn. */
  afterPaint: (run: () => void) => void;
};

/** Failure text when the page runs outside the shell in a build without the preview. */
export const BRIDGE_MISSING = 'A ponte de comandos do Tarvek Passwords não está disponível.';

const defaultDeps = (): VaultApiDeps => ({
  // A dynamic import behind the build flag: the product bundle holds no trace of the preview.
  loadPreview: import.meta.env.DEV ? () => import('./preview') : null,
  loadBridge: () => import('./bridge'),
  fetch: (...args) => fetch(...args),
  storage: window.localStorage,
  now: () => new Date(),
  random: cryptoRandomWords,
  newUuid: () => newUuid(),
  openWindow: (url) => {
    window.open(url, '_blank', 'noopener,noreferrer');
  },
  settings: pageSettings,
  afterPaint,
});

/** Loads at the first call and keeps the result; a failed load is retried by the next call. */
function once<T>(load: () => Promise<T>): () => Promise<T> {
  let loaded: Promise<T> | undefined;
  return () =>
    (loaded ??= load().catch((error: unknown) => {
      loaded = undefined;
      throw error;
    }));
}

export function createVaultApi(overrides: Partial<VaultApiDeps> = {}): VaultApi {
  const deps = { ...defaultDeps(), ...overrides };
  const { loadPreview } = deps;
  const bridge = once(deps.loadBridge);
  const preview = loadPreview && once(async () => (await loadPreview()).createPreview(deps));

  const inShell = () => typeof window !== 'undefined' && Boolean(window.__TARVEK_BRIDGE__);

  const invoke = commandQueue({
    load: bridge,
    afterPaint: deps.afterPaint,
    onLeave: (run) => typeof window !== 'undefined' && window.addEventListener('pagehide', run),
  });

  // Outside the shell: the preview's answer, or the missing-bridge failure.
  const outside = async <T>(answer: (preview: Preview) => T | Promise<T>): Promise<T> => {
    if (!preview) throw BRIDGE_MISSING;
    return answer(await preview());
  };

  const api: VaultApi = {
    isConnected: () => inShell() || preview !== null,

    async checkVaultExists() {
      if (!inShell()) return outside((p) => p.checkVaultExists());
      try {
        return (await invoke('vault_exists')) === true;
      } catch (error) {
        // Answering "no vault" would offer the create form, which replaces the user's vault.
        console.error('Falha no comando vault_exists:', error);
        return true;
      }
    },

    async unlockVault(masterPassword) {
      if (!inShell()) return outside((p) => p.unlockVault(masterPassword));
      return (await invoke('unlock_vault', { masterPassword })) as Vault;
    },

    async lockVault() {
      if (!inShell()) return outside(() => undefined);
      try {
        await invoke('lock_vault');
      } catch (error) {
        console.error('Falha ao bloquear o cofre:', error);
      }
    },

    async getTotpToken(secret) {
      if (!inShell()) return outside((p) => p.getTotpToken());
      return (await invoke('get_totp_token', { secret })) as [string, number];
    },

    async createVault(name, masterPassword) {
      if (!inShell()) return outside((p) => p.createVault(name));
      return (await invoke('create_vault', { name, masterPassword })) as Vault;
    },

    async saveVault(vault) {
      if (!inShell()) return outside((p) => p.saveVault(vault));
      // Encoding a large vault takes a while: the change it carries is drawn first.
      await invoke('save_vault', { vault }, { afterPaint: true });
    },

    async generateRandomPassword(options) {
      if (!inShell()) return outside(() => generatePassword(options, deps.random));
      try {
        return (await invoke('generate_random_password', { options })) as string;
      } catch (error) {
        console.warn('Gerador de senhas do aplicativo indisponível; usando o da página:', error);
        return generatePassword(options, deps.random);
      }
    },

    async generatePassphrase(options) {
      if (!inShell()) return outside(() => generatePassphrase(options, deps.random));
      try {
        return (await invoke('generate_passphrase', { options })) as string;
      } catch (error) {
        console.warn('Gerador de frases do aplicativo indisponível; usando o da página:', error);
        return generatePassphrase(options, deps.random);
      }
    },

    async importKaspersky(content, targetFolder) {
      if (!inShell()) return outside((p) => p.importKaspersky(content, targetFolder));
      const [count, vault] = (await invoke('import_kaspersky_file', { content, targetFolder })) as [number, Vault];
      return { count, vault };
    },

    async hasPairedDevice() {
      if (!inShell()) return outside((p) => p.hasPairedDevice());
      return ((await invoke('has_paired_device')) ?? null) as PairedDeviceInfo | null;
    },

    async unpairDevice() {
      if (!inShell()) return outside((p) => p.unpairDevice());
      await invoke('unpair_device');
    },

    async createConnectSession(mode) {
      if (!inShell()) return outside((p) => p.createConnectSession(mode));
      return (await invoke('create_connect_session', { mode })) as ConnectSession;
    },

    async checkConnectStatus(sessionId) {
      if (!inShell()) return outside((p) => p.checkConnectStatus(sessionId));
      return (await invoke('check_connect_status', { sessionId })) as ConnectStatus;
    },

    getConnectSession: () => api.createConnectSession('pair'),

    async checkConnectApproval(sessionId) {
      if (!inShell()) return outside(() => false);
      const status = await api.checkConnectStatus(sessionId);
      return status.approved || status.unlocked;
    },

    async getLocalLanIp() {
      if (!inShell()) return outside(() => '127.0.0.1');
      return (await invoke('get_local_lan_ip')) as string;
    },

    async checkPasswordBreach(password) {
      const outcome = await api.lookUpPasswordBreach(password);
      return outcome.checked ? outcome.count : null;
    },

    async lookUpPasswordBreach(password) {
      if (!password) return { checked: true, count: null };
      const shell = inShell();
      if (!shell && !preview) throw BRIDGE_MISSING;
      try {
        const [prefix, suffix] = shell
          ? ((await invoke('get_password_hibp_hashes', { password })) as [string, string])
          : await sha1Parts(password);
        const body = await fetchRange(deps.fetch, deps.settings.hibpBaseUrl, prefix);
        if (body === null) return { checked: false };
        if (!shell) return { checked: true, count: countInRangeAnswer(body, suffix) };
        const count = ((await invoke('parse_hibp_matches', { responseBody: body, suffix })) ?? null) as number | null;
        return { checked: true, count };
      } catch (error) {
        console.warn('Falha ao verificar vazamento HIBP:', error);
        return { checked: false };
      }
    },

    async checkAppUpdate() {
      if (!inShell()) return outside((p) => p.checkAppUpdate());
      try {
        return (await invoke('check_app_update')) as UpdateInfo;
      } catch (error) {
        console.error('Falha no comando check_app_update:', error);
        throw error;
      }
    },

    async installAppUpdate(downloadUrl) {
      const address = downloadUrl || setupUrl(deps.settings);
      if (!inShell()) return outside((p) => p.installAppUpdate(address));
      await invoke('install_app_update', { downloadUrl: address });
    },

    async openExternalUrl(url) {
      if (!inShell()) return outside(() => deps.openWindow(url));
      try {
        await invoke('open_external_url', { url });
      } catch (error) {
        console.warn('Falha ao abrir o endereço pelo aplicativo; abrindo no navegador:', error);
        deps.openWindow(url);
      }
    },
  };
  return api;
}
