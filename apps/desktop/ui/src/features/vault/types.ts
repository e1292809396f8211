// The vault model as the backend writes it (snake_case keys, one-key payload objects).

export type ItemCategory =
  | 'Login'
  | 'Wifi'
  | 'CreditCard'
  | 'PersonalDocument'
  | 'SecureNote'
  | 'Address'
  | 'Passkey'
  | 'SecureFile';

export type BuiltInFolder = 'Personal' | 'Family' | 'Finance' | 'Work';
export type VaultFolder = BuiltInFolder | { Custom: string };

export type LoginPayload = {
  username: string;
  password: string;
  url: string;
  totp_secret: string | null;
};

export type WifiPayload = {
  ssid: string;
  password: string;
  security: string;
  hidden: boolean;
};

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
  mime_type: string;
  file_size: number;
  file_hash: string;
  blob_data: string | null;
};

export type PayloadByKind = {
  Login: LoginPayload;
  Wifi: WifiPayload;
  CreditCard: CreditCardPayload;
  PersonalDocument: PersonalDocumentPayload;
  SecureNote: SecureNotePayload;
  Address: AddressPayload;
  Passkey: PasskeyPayload;
  SecureFile: SecureFilePayload;
};

export type ItemData = { [K in ItemCategory]: { [P in K]: PayloadByKind[K] } }[ItemCategory];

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

/** A payload together with its kind, the key of `data`. */
export type Payload = { [K in ItemCategory]: { kind: K; value: PayloadByKind[K] } }[ItemCategory];

export type SpecialView = 'HOME' | 'ALL' | 'FAVORITES' | 'AUTHENTICATOR' | 'PASSKEYS';
export type View = SpecialView | ItemCategory;
export type FolderFilter = 'ALL' | BuiltInFolder;

export type ItemCounts = {
  total: number;
  favorites: number;
  logins: number;
  wifis: number;
  cards: number;
  docs: number;
  notes: number;
  addresses: number;
  passkeys: number;
  totps: number;
  healthIssues: number;
};
