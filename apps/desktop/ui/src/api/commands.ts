// The backend's commands, one row each and in the backend's table order: the argument keys, the check
// of the answer, and what a failure becomes. The gateway (vault-api.ts) sends every command through
// this table; backend-commands.json holds the backend's own list, and a test keeps the two the same.
import { generatePassphrase, generatePassword } from '../lib/generators';
import type { RandomWords } from '../lib/random';
import {
  checked,
  checkedOrNull,
  connectSession,
  connectStatus,
  ignored,
  number,
  pair,
  pairedDevice,
  text,
  updateInfo,
  vault,
  yesNo,
  type Decoder,
} from './decode';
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

/** Each command's arguments, in the order of its keys, and its answer as the page uses it. */
export type Commands = {
  vault_exists: { args: []; answer: boolean };
  unlock_vault: { args: [masterPassword: string]; answer: Vault };
  lock_vault: { args: []; answer: void };
  save_vault: { args: [vault: Vault]; answer: void };
  create_vault: { args: [name: string, masterPassword: string]; answer: Vault };
  generate_random_password: { args: [options: PasswordOptions]; answer: string };
  generate_passphrase: { args: [options: PassphraseOptions]; answer: string };
  get_totp_token: { args: [secret: string]; answer: [string, number] };
  import_kaspersky_file: { args: [content: string, targetFolder: string]; answer: ImportResult };
  get_connect_session: { args: []; answer: ConnectSession };
  create_connect_session: { args: [mode: string]; answer: ConnectSession };
  check_connect_approval: { args: [sessionId: string]; answer: boolean };
  check_connect_status: { args: [sessionId: string]; answer: ConnectStatus };
  has_paired_device: { args: []; answer: PairedDeviceInfo | null };
  unpair_device: { args: []; answer: void };
  get_password_hibp_hashes: { args: [password: string]; answer: [string, string] };
  parse_hibp_matches: { args: [responseBody: string, suffix: string]; answer: number | null };
  open_external_url: { args: [url: string]; answer: void };
  get_local_lan_ip: { args: []; answer: string };
  check_app_update: { args: []; answer: UpdateInfo };
  install_app_update: { args: [downloadUrl: string]; answer: void };
};

export type CommandName = keyof Commands;
export type Args<C extends CommandName> = Commands[C]['args'];
export type Answer<C extends CommandName> = Commands[C]['answer'];

/** Answers to every command from inside the page (the development preview). */
export type CommandAnswers = { [C in CommandName]: (...args: Args<C>) => Answer<C> | Promise<Answer<C>> };

/** What a fallback may use in place of the backend: the page's randomness and the browser. */
export type FallbackDeps = { random: RandomWords; openWindow: (url: string) => void };

/** Gets the command's failure and its arguments; throws, or answers in the command's place. */
export type FailurePolicy<C extends CommandName> = (error: unknown, args: Args<C>, deps: FallbackDeps) => Answer<C>;

/** One key per argument, in the same order. */
type Keys<A extends unknown[]> = { [I in keyof A]: string };

export type CommandRow<C extends CommandName> = {
  keys: Keys<Args<C>>;
  decode: Decoder<Answer<C>>;
  onFailure: FailurePolicy<C>;
  /** Sent once the frame showing the page's latest change is drawn (see command-queue.ts). */
  afterPaint?: boolean;
};

/** The caller gets the failure unchanged: the command's error text, which the page shows. */
export const fail = (error: unknown): never => {
  throw error;
};

/** As `fail`, logged first. */
export const logAndFail =
  (log: string) =>
  (error: unknown): never => {
    console.error(log, error);
    throw error;
  };

/** Logged, and answered by `standIn` instead: where failing would do more harm than the stand-in. */
export const fallBack =
  <A extends unknown[], T>(level: 'error' | 'warn', log: string, standIn: (deps: FallbackDeps, ...args: A) => T) =>
  (error: unknown, args: A, deps: FallbackDeps): T => {
    console[level](log, error);
    return standIn(deps, ...args);
  };

export const commands: { [C in CommandName]: CommandRow<C> } = {
  vault_exists: {
    keys: [],
    decode: checked(yesNo),
    // Answering "no vault" would offer the create form, which replaces the user's vault.
    onFailure: fallBack('error', 'Falha no comando vault_exists:', () => true),
  },
  unlock_vault: { keys: ['masterPassword'], decode: checked(vault), onFailure: fail },
  lock_vault: { keys: [], decode: ignored, onFailure: fallBack('error', 'Falha ao bloquear o cofre:', () => undefined) },
  // Encoding a large vault takes a while: the change it carries is drawn first.
  save_vault: { keys: ['vault'], decode: ignored, onFailure: fail, afterPaint: true },
  create_vault: { keys: ['name', 'masterPassword'], decode: checked(vault), onFailure: fail },
  generate_random_password: {
    keys: ['options'],
    decode: checked(text),
    onFailure: fallBack('warn', 'Gerador de senhas do aplicativo indisponível; usando o da página:', (deps, options: PasswordOptions) =>
      generatePassword(options, deps.random),
    ),
  },
  generate_passphrase: {
    keys: ['options'],
    decode: checked(text),
    onFailure: fallBack('warn', 'Gerador de frases do aplicativo indisponível; usando o da página:', (deps, options: PassphraseOptions) =>
      generatePassphrase(options, deps.random),
    ),
  },
  get_totp_token: { keys: ['secret'], decode: checked(pair(text, number)), onFailure: fail },
  import_kaspersky_file: {
    keys: ['content', 'targetFolder'],
    decode: (answer, command) => {
      const [count, imported] = checked(pair(number, vault))(answer, command);
      return { count, vault: imported };
    },
    onFailure: fail,
  },
  get_connect_session: { keys: [], decode: checked(connectSession), onFailure: fail },
  create_connect_session: { keys: ['mode'], decode: checked(connectSession), onFailure: fail },
  check_connect_approval: { keys: ['sessionId'], decode: checked(yesNo), onFailure: fail },
  check_connect_status: { keys: ['sessionId'], decode: checked(connectStatus), onFailure: fail },
  has_paired_device: { keys: [], decode: checkedOrNull(pairedDevice), onFailure: fail },
  unpair_device: { keys: [], decode: ignored, onFailure: fail },
  // The breach lookup (vault-api.ts) tells a failure of either step from an unlisted password.
  get_password_hibp_hashes: { keys: ['password'], decode: checked(pair(text, text)), onFailure: fail },
  parse_hibp_matches: { keys: ['responseBody', 'suffix'], decode: checkedOrNull(number), onFailure: fail },
  open_external_url: {
    keys: ['url'],
    decode: ignored,
    onFailure: fallBack('warn', 'Falha ao abrir o endereço pelo aplicativo; abrindo no navegador:', (deps, url: string) =>
      deps.openWindow(url),
    ),
  },
  get_local_lan_ip: { keys: [], decode: checked(text), onFailure: fail },
  check_app_update: { keys: [], decode: checked(updateInfo), onFailure: logAndFail('Falha no comando check_app_update:') },
  install_app_update: { keys: ['downloadUrl'], decode: ignored, onFailure: fail },
};
