import type { PassphraseOptions, PasswordOptions } from '../../api/types';
import { kindRules } from './kinds';
import { orNull } from './kinds/kind';
import { DEFAULT_AUTHENTICATOR } from './kinds/passkey';
import { payloadOf } from './select';
import type { ItemCategory, ItemData, VaultFolder, VaultItem } from './types';

/** Kinds a new item can be created as, in the order of the kind buttons. */
export const NEW_ITEM_KINDS = ['Login', 'CreditCard', 'Address', 'Passkey', 'SecureNote', 'Wifi'] as const;

export const NEW_ITEM_TAGS = ['Família'];

/** "Gerar Senha" of the login form. */
export const EDITOR_PASSWORD_OPTIONS: PasswordOptions = {
  length: 18,
  uppercase: true,
  lowercase: true,
  numbers: true,
  symbols: true,
  exclude_ambiguous: true,
};

/** "Gerar Frase" and "Gerar Frase Fácil". */
export const EDITOR_PASSPHRASE_OPTIONS: PassphraseOptions = {
  word_count: 4,
  separator: '-',
  capitalize: true,
  include_number: true,
  include_symbol: true,
};

export type LoginForm = { url: string; username: string; password: string; totp: string };
export type WifiForm = { ssid: string; password: string; security: string };
export type CardForm = { cardholder: string; number: string; month: string; year: string; cvv: string };
export type AddressForm = {
  recipient: string;
  street: string;
  number: string;
  complement: string;
  neighborhood: string;
  zip: string;
  city: string;
  state: string;
  country: string;
  phone: string;
};
export type PasskeyForm = { rpId: string; userName: string; authenticatorType: string };
export type DocumentForm = {
  docType: string;
  agency: string;
  number: string;
  fullName: string;
  issueDate: string;
  expirationDate: string;
};
export type NoteForm = { content: string };

/** Every kind's fields at once, so switching kinds keeps what was typed. */
export type EditorForm = {
  kind: ItemCategory;
  folder: VaultFolder;
  title: string;
  notes: string;
  favorite: boolean;
  login: LoginForm;
  wifi: WifiForm;
  card: CardForm;
  address: AddressForm;
  passkey: PasskeyForm;
  document: DocumentForm;
  note: NoteForm;
};

/**
 * True when the form cannot show the stored payload: a kind without a form (a secure file), or an
 * item whose category and payload disagree. Such a payload is shown read-only and saved back unchanged.
 */
export function isPayloadLocked(item: VaultItem | null): boolean {
  if (item === null) return false;
  const payload = payloadOf(item);
  return payload === null || kindRules(payload.kind).editor === null || payload.kind !== item.category;
}

function creatableKind(category: ItemCategory | null): ItemCategory {
  return (NEW_ITEM_KINDS as readonly string[]).includes(category ?? '') ? (category as ItemCategory) : 'Login';
}

export function initialForm(item: VaultItem | null, initialCategory: ItemCategory | null): EditorForm {
  const form: EditorForm = {
    kind: item ? item.category : creatableKind(initialCategory),
    folder: item ? item.folder : 'Family',
    title: item ? item.title : '',
    notes: item?.notes ?? '',
    favorite: item ? item.favorite : false,
    login: { url: '', username: '', password: '', totp: '' },
    wifi: { ssid: '', password: '', security: 'WPA3' },
    card: { cardholder: '', number: '', month: '12', year: '28', cvv: '' },
    address: {
      recipient: '',
      street: '',
      number: '',
      complement: '',
      neighborhood: '',
      zip: '',
      city: '',
      state: '',
      country: 'Brasil',
      phone: '',
    },
    passkey: { rpId: '', userName: '', authenticatorType: DEFAULT_AUTHENTICATOR },
    document: { docType: 'CPF', agency: '', number: '', fullName: '', issueDate: '', expirationDate: '' },
    note: { content: '' },
  };
  const payload = item ? payloadOf(item) : null;
  const editor = payload && kindRules(payload.kind).editor;
  return payload && editor ? editor.fill(form, payload.value) : form;
}

export function isTitleBlank(form: EditorForm): boolean {
  return form.title.trim() === '';
}

function buildData(form: EditorForm, original: VaultItem | null, now: string, newId: () => string): ItemData {
  const editor = kindRules(form.kind).editor;
  // Unreachable for a new item: a secure file is always locked and carried over.
  if (!editor) throw new Error('a secure file has no form');
  const stored = original ? payloadOf(original) : null;
  return editor.build(form, stored?.kind === form.kind ? stored.value : null, { title: form.title.trim(), now, newId });
}

/** The complete record handed to the shell on save; the caller has refused a blank title. */
export function buildItem(
  form: EditorForm,
  original: VaultItem | null,
  now: Date,
  newId: () => string,
): VaultItem {
  const stamp = now.toISOString();
  const locked = isPayloadLocked(original);
  return {
    id: original ? original.id : newId(),
    title: form.title.trim(),
    category: locked && original ? original.category : form.kind,
    folder: form.folder,
    favorite: form.favorite,
    notes: orNull(form.notes),
    tags: original ? [...original.tags] : [...NEW_ITEM_TAGS],
    data: locked && original ? original.data : buildData(form, original, stamp, newId),
    created_at: original ? original.created_at : stamp,
    updated_at: stamp,
  };
}
