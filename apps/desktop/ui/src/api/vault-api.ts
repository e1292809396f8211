// The page's one gateway to the backend. Only this module reaches the bridge: every command goes through
// its row in commands.ts (answer checked, failure policy applied), or to the preview outside the shell.
import { fetchRange } from './breach';
import { commandQueue, type BridgeModule } from './command-queue';
import { commands, type Answer, type Args, type CommandName } from './commands';
import { pageSettings, setupUrl, type PageSettings } from './settings';
import { newUuid } from './uuid';
import { afterPaint } from '../lib/after-paint';
import { cryptoRandomWords, type RandomWords } from '../lib/random';

/** Takes command `C`'s arguments and gives its answer as the command's row reads it. */
type Operation<C extends CommandName> = (...args: Args<C>) => Promise<Answer<C>>;

export type VaultApi = {
  /** False only in a build without the preview when the shell's bridge is missing. */
  isConnected(): boolean;
  checkVaultExists: Operation<'vault_exists'>;
  unlockVault: Operation<'unlock_vault'>;
  lockVault: Operation<'lock_vault'>;
  getTotpToken: Operation<'get_totp_token'>;
  createVault: Operation<'create_vault'>;
  saveVault: Operation<'save_vault'>;
  generateRandomPassword: Operation<'generate_random_password'>;
  generatePassphrase: Operation<'generate_passphrase'>;
  importKaspersky: Operation<'import_kaspersky_file'>;
  hasPairedDevice: Operation<'has_paired_device'>;
  unpairDevice: Operation<'unpair_device'>;
  createConnectSession: Operation<'create_connect_session'>;
  checkConnectStatus: Operation<'check_connect_status'>;
  getConnectSession: Operation<'get_connect_session'>;
  checkConnectApproval: Operation<'check_connect_approval'>;
  getLocalLanIp: Operation<'get_local_lan_ip'>;
  /** Number of breaches, or null when none was found or the check could not be made. */
  checkPasswordBreach(password: string): Promise<number | null>;
  /** The same check, telling a password that was not found from one that could not be checked. */
  lookUpPasswordBreach(password: string): Promise<BreachOutcome>;
  checkAppUpdate: Operation<'check_app_update'>;
  /** An empty address: the maker's setup program. */
  installAppUpdate: Operation<'install_app_update'>;
  openExternalUrl: Operation<'open_external_url'>;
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

  /**
   * One command. Outside the shell: the preview's answer, or the missing-bridge failure. In the shell:
   * the answer as its row checks it; a failure (also of the check) goes to the row's policy.
   */
  const send = async <C extends CommandName>(name: C, ...args: Args<C>): Promise<Answer<C>> => {
    if (!inShell()) {
      if (!preview) throw BRIDGE_MISSING;
      return (await preview())[name](...args);
    }
    const row = commands[name];
    const keys: readonly string[] = row.keys;
    try {
      const answer = await invoke(name, Object.fromEntries(keys.map((key, i) => [key, args[i]])), {
        afterPaint: row.afterPaint === true,
      });
      return row.decode(answer, name);
    } catch (error) {
      return row.onFailure(error, args, deps);
    }
  };

  const command =
    <C extends CommandName>(name: C) =>
    (...args: Args<C>) =>
      send(name, ...args);

  const api: VaultApi = {
    isConnected: () => inShell() || preview !== null,
    checkVaultExists: command('vault_exists'),
    unlockVault: command('unlock_vault'),
    lockVault: command('lock_vault'),
    getTotpToken: command('get_totp_token'),
    createVault: command('create_vault'),
    saveVault: command('save_vault'),
    generateRandomPassword: command('generate_random_password'),
    generatePassphrase: command('generate_passphrase'),
    importKaspersky: command('import_kaspersky_file'),
    hasPairedDevice: command('has_paired_device'),
    unpairDevice: command('unpair_device'),
    createConnectSession: command('create_connect_session'),
    checkConnectStatus: command('check_connect_status'),
    getLocalLanIp: command('get_local_lan_ip'),
    checkAppUpdate: command('check_app_update'),
    openExternalUrl: command('open_external_url'),

    installAppUpdate: (downloadUrl) => send('install_app_update', downloadUrl || setupUrl(deps.settings)),

    // The backend's get_connect_session and check_connect_approval answer the same; the page asks
    // through the two session commands its Connect dialog uses.
    getConnectSession: () => send('create_connect_session', 'pair'),
    async checkConnectApproval(sessionId) {
      const status = await send('check_connect_status', sessionId);
      return status.approved || status.unlocked;
    },

    async checkPasswordBreach(password) {
      const outcome = await api.lookUpPasswordBreach(password);
      return outcome.checked ? outcome.count : null;
    },

    async lookUpPasswordBreach(password) {
      if (!password) return { checked: true, count: null };
      if (!inShell() && !preview) throw BRIDGE_MISSING;
      try {
        const [prefix, suffix] = await send('get_password_hibp_hashes', password);
        const body = await fetchRange(deps.fetch, deps.settings.hibpBaseUrl, prefix);
        if (body === null) return { checked: false };
        return { checked: true, count: await send('parse_hibp_matches', body, suffix) };
      } catch (error) {
        console.warn('Falha ao verificar vazamento HIBP:', error);
        return { checked: false };
      }
    },
  };
  return api;
}
