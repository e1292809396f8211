// The backend's records as the commands send them (snake_case keys, absent values as null).

export type ItemCategory =
  | 'Login'
  | 'Wifi'
  | 'CreditCard'
  | 'PersonalDocument'
  | 'SecureNote'
  | 'Address'
  | 'Passkey'
  | 'SecureFile';

export type VaultFolder = 'Personal' | 'Family' | 'Finance' | 'Work' | { Custom: string };

export type LoginPayload = {
  username: string;
  password: string;
  url: string;
  totp_secret: string | null;
};

export type WifiPayload = { ssid: string; password: string; security: string; hidden: boolean };

export type CreditCardPayload = {
  cardholder_name: string;
  card_number: string;
  expiration_month: string;
  expiration_year: string;
  cvv: string;
  brand: string;
  pin: string | null;
};

export type PersonalDocumentPayload = {
  doc_type: string;
  number: string;
  full_name: string;
  issuing_agency: string | null;
  issue_date: string | null;
  expiration_date: string | null;
};

export type SecureNotePayload = { content: string };

export type AddressPayload = {
  recipient_name: string;
  street: string;
  number: string;
  complement: string | null;
  neighborhood: string;
  city: string;
  state: string;
  zip_code: string;
  country: string;
  phone: string | null;
};

export type PasskeyPayload = {
  rp_id: string;
  user_name: string;
  credential_id: string;
  authenticator_type: string;
  created_at: string;
};

export type SecureFilePayload = {
  file_name: string;
  file_size: number;
  mime_type: string;
  file_hash: string | null;
  blob_data: string | null;
};

/** One key, the kind's name; the page tells an item's kind by this key, never by `category`. */
export type ItemData =
  | { Login: LoginPayload }
  | { Wifi: WifiPayload }
  | { CreditCard: CreditCardPayload }
  | { PersonalDocument: PersonalDocumentPayload }
  | { SecureNote: SecureNotePayload }
  | { Address: AddressPayload }
  | { Passkey: PasskeyPayload }
  | { SecureFile: SecureFilePayload };

export type VaultItem = {
  id: string;
  title: string;
  category: ItemCategory;
  folder: VaultFolder;
  favorite: boolean;
  notes: string | null;
  tags: string[];
  data: ItemData;
  created_at: string;
  updated_at: string;
};

export type Vault = {
  id: string;
  name: string;
  version: number;
  items: VaultItem[];
  created_at: string;
  updated_at: string;
};

export type PasswordOptions = {
  length: number;
  uppercase: boolean;
  lowercase: boolean;
  numbers: boolean;
  symbols: boolean;
  exclude_ambiguous: boolean;
};

export type PassphraseOptions = {
  word_count: number;
  separator: string;
  capitalize: boolean;
  include_number: boolean;
  include_symbol: boolean;
};

export type UpdateInfo = {
  current_version: string;
  latest_version: string;
  has_update: boolean;
  download_url: string;
  release_date: string | null;
  /** With an update: why this copy cannot replace itself (its folder is not writable); absent or null when it can. */
  install_blocked?: string | null;
};

export type ConnectSession = {
  session_id: string;
  mode: string;
  mobile_url: string;
  approved: boolean;
  unlocked: boolean;
  created_at: number;
};

export type ConnectStatus = {
  session_id: string;
  mode: string;
  approved: boolean;
  unlocked: boolean;
  expired: boolean;
  vault: Vault | null;
};

export type PairedDeviceInfo = { device_id: string; device_name: string; paired_at: number };

export type ImportResult = { count: number; vault: Vault };
