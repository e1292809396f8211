// The page's test records: complete vault items of every kind and a vault holding them, for the unit
// tests, the end-to-end suite and the benchmark. Each builder takes the fields a test cares about.
import type { ItemCategory, ItemData, PayloadByKind, Vault, VaultItem } from '../features/vault/types';

const KINDS: ItemCategory[] = ['Login', 'Wifi', 'CreditCard', 'PersonalDocument', 'SecureNote', 'Address', 'Passkey', 'SecureFile'];

let counter = 0;

type Common = Partial<Omit<VaultItem, 'data'>>;

/** An item of the kind `data` holds, with unique id and title unless `common` sets them. */
export function makeItem(data: ItemData, common: Common = {}): VaultItem {
  counter += 1;
  return {
    id: `00000000-0000-4000-8000-${String(counter).padStart(12, '0')}`,
    title: `Item ${counter}`,
    category: KINDS.find((kind) => kind in data) ?? 'Login',
    folder: 'Family',
    favorite: false,
    notes: null,
    tags: [],
    data,
    created_at: '2025-01-01T10:00:00.000Z',
    updated_at: '2025-01-01T10:00:00.000Z',
    ...common,
  };
}

export const login = (p: Partial<PayloadByKind['Login']> = {}, c: Common = {}) =>
  makeItem({ Login: { username: '', password: '', url: '', totp_secret: null, ...p } }, c);

export const wifi = (p: Partial<PayloadByKind['Wifi']> = {}, c: Common = {}) =>
  makeItem({ Wifi: { ssid: '', password: '', security: 'WPA2', hidden: false, ...p } }, c);

export const card = (p: Partial<PayloadByKind['CreditCard']> = {}, c: Common = {}) =>
  makeItem(
    {
      CreditCard: {
        cardholder_name: '',
        card_number: '',
        expiration_month: '',
        expiration_year: '',
        cvv: '',
        brand: '',
        pin: null,
        ...p,
      },
    },
    c,
  );

export const address = (p: Partial<PayloadByKind['Address']> = {}, c: Common = {}) =>
  makeItem(
    {
      Address: {
        recipient_name: '',
        street: '',
        number: '',
        complement: null,
        neighborhood: '',
        city: '',
        state: '',
        zip_code: '',
        country: '',
        phone: null,
        ...p,
      },
    },
    c,
  );

export const passkey = (p: Partial<PayloadByKind['Passkey']> = {}, c: Common = {}) =>
  makeItem(
    {
      Passkey: {
        rp_id: '',
        user_name: '',
        credential_id: '',
        authenticator_type: '',
        created_at: '',
        ...p,
      },
    },
    c,
  );

export const document = (p: Partial<PayloadByKind['PersonalDocument']> = {}, c: Common = {}) =>
  makeItem(
    {
      PersonalDocument: {
        doc_type: '',
        number: '',
        full_name: '',
        issuing_agency: null,
        issue_date: null,
        expiration_date: null,
        ...p,
      },
    },
    c,
  );

export const note = (content = '', c: Common = {}) => makeItem({ SecureNote: { content } }, c);

export const secureFile = (p: Partial<PayloadByKind['SecureFile']> = {}, c: Common = {}) =>
  makeItem(
    {
      SecureFile: {
        file_name: 'a.pdf',
        mime_type: 'application/pdf',
        file_size: 10,
        file_hash: 'abc',
        blob_data: null,
        ...p,
      },
    },
    c,
  );

export const sampleVault = (items: VaultItem[] = []): Vault => ({
  id: '0b7e9c1a-55f2-4f3e-9a51-3f1f4c0d2a10',
  name: 'Casa',
  version: 1,
  items,
  created_at: '2026-01-01T00:00:00.000Z',
  updated_at: '2026-01-01T00:00:00.000Z',
});

/** A filled-in login of the same date as `sampleVault`, for the tests of the whole page. */
export const loginItem = (id: string, title: string, password = 'segredo-longo'): VaultItem =>
  login(
    { username: 'ana', password, url: 'https://example.org' },
    { id, title, folder: 'Personal', created_at: '2026-01-01T00:00:00.000Z', updated_at: '2026-01-01T00:00:00.000Z' },
  );
