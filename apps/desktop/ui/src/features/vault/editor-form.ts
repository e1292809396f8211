import type { PassphraseOptions, PasswordOptions } from '../../api/types';
import { payloadOf } from './select';
import type { ItemCategory, ItemData, VaultFolder, VaultItem } from './types';

/** Kinds a new item can be created as, in the order of the kind buttons. */
export const NEW_ITEM_KINDS = ['Login', 'CreditCard', 'Address', 'Passkey', 'SecureNote', 'Wifi'] as const;

/** Stored for a passkey saved with an empty domain field. */
export const DEFAULT_RP_ID = 'example.com';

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
 * True when the form cannot show the stored payload: a secure file, or an item whose category and
 * payload disagree. Such a payload is shown read-only and saved back unchanged.
 */
export function isPayloadLocked(item: VaultItem | null): boolean {
  if (item === null) return false;
  const payload = payloadOf(item);
  return payload === null || payload.kind === 'SecureFile' || payload.kind !== item.category;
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
    passkey: { rpId: '', userName: '', authenticatorType: 'Windows Hello' },
    document: { docType: 'CPF', agency: '', number: '', fullName: '', issueDate: '', expirationDate: '' },
    note: { content: '' },
  };
  const payload = item ? payloadOf(item) : null;
  if (payload === null) return form;
  switch (payload.kind) {
    case 'Login': {
      const p = payload.value;
      form.login = { url: p.url, username: p.username, password: p.password, totp: p.totp_secret ?? '' };
      break;
    }
    case 'Wifi': {
      const p = payload.value;
      form.wifi = { ssid: p.ssid, password: p.password, security: p.security };
      break;
    }
    case 'CreditCard': {
      const p = payload.value;
      form.card = {
        cardholder: p.cardholder_name,
        number: p.card_number,
        month: p.expiration_month,
        year: p.expiration_year,
        cvv: p.cvv,
      };
      break;
    }
    case 'Address': {
      const p = payload.value;
      form.address = {
        recipient: p.recipient_name,
        street: p.street,
        number: p.number,
        complement: p.complement ?? '',
        neighborhood: p.neighborhood,
        zip: p.zip_code,
        city: p.city,
        state: p.state,
        country: p.country,
        phone: p.phone ?? '',
      };
      break;
    }
    case 'Passkey': {
      const p = payload.value;
      form.passkey = { rpId: p.rp_id, userName: p.user_name, authenticatorType: p.authenticator_type };
      break;
    }
    case 'PersonalDocument': {
      const p = payload.value;
      form.document = {
        docType: p.doc_type,
        agency: p.issuing_agency ?? '',
        number: p.number,
        fullName: p.full_name,
        issueDate: p.issue_date ?? '',
        expirationDate: p.expiration_date ?? '',
      };
      break;
    }
    case 'SecureNote':
      form.note = { content: payload.value.content };
      break;
    case 'SecureFile':
      break;
  }
  return form;
}

export function isTitleBlank(form: EditorForm): boolean {
  return form.title.trim() === '';
}

const orNull = (text: string): string | null => (text.trim() === '' ? null : text.trim());
const orElse = (text: string, fallback: string): string => text.trim() || fallback;

function buildData(form: EditorForm, original: VaultItem | null, now: string, newId: () => string): ItemData {
  const stored = original ? payloadOf(original) : null;
  const title = form.title.trim();
  switch (form.kind) {
    case 'Login': {
      const f = form.login;
      return {
        Login: { username: f.username.trim(), password: f.password, url: f.url.trim(), totp_secret: orNull(f.totp) },
      };
    }
    case 'Wifi': {
      const f = form.wifi;
      // The form has no control for `hidden`; an edited network keeps its own.
      const hidden = stored?.kind === 'Wifi' ? stored.value.hidden : false;
      return { Wifi: { ssid: orElse(f.ssid, title), password: f.password, security: f.security, hidden } };
    }
    case 'CreditCard': {
      const f = form.card;
      const storedCard = stored?.kind === 'CreditCard' ? stored.value : null;
      return {
        CreditCard: {
          cardholder_name: f.cardholder.trim(),
          card_number: f.number.replace(/\s/g, ''),
          expiration_month: f.month,
          expiration_year: f.year,
          cvv: f.cvv.trim(),
          // No control for the brand: an edited card keeps the stored one.
          brand: storedCard ? storedCard.brand : 'Cartão Familiar',
          pin: storedCard ? storedCard.pin : null,
        },
      };
    }
    case 'Address': {
      const f = form.address;
      return {
        Address: {
          recipient_name: orElse(f.recipient, title),
          street: f.street.trim(),
          number: f.number.trim(),
          complement: orNull(f.complement),
          neighborhood: f.neighborhood.trim(),
          city: f.city.trim(),
          state: f.state.trim(),
          zip_code: f.zip.trim(),
          country: orElse(f.country, 'Brasil'),
          phone: orNull(f.phone),
        },
      };
    }
    case 'Passkey': {
      const f = form.passkey;
      // The credential itself is not editable: an edited passkey keeps its id and creation text.
      const storedKey = stored?.kind === 'Passkey' ? stored.value : null;
      return {
        Passkey: {
          rp_id: orElse(f.rpId, DEFAULT_RP_ID),
          user_name: orElse(f.userName, title),
          credential_id: storedKey ? storedKey.credential_id : newId(),
          authenticator_type: f.authenticatorType,
          created_at: storedKey ? storedKey.created_at : now,
        },
      };
    }
    case 'PersonalDocument': {
      const f = form.document;
      return {
        PersonalDocument: {
          doc_type: f.docType,
          number: f.number.trim(),
          full_name: orElse(f.fullName, title),
          issuing_agency: orNull(f.agency),
          issue_date: orNull(f.issueDate),
          expiration_date: orNull(f.expirationDate),
        },
      };
    }
    case 'SecureNote':
      return { SecureNote: { content: form.note.content } };
    case 'SecureFile':
      // Unreachable for a new item: a secure file is always locked and carried over.
      throw new Error('a secure file has no form');
  }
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
