// View-side types of the vault screens; the records themselves come from the gateway's types.
import type {
  AddressPayload,
  CreditCardPayload,
  ItemCategory,
  LoginPayload,
  PasskeyPayload,
  PersonalDocumentPayload,
  SecureFilePayload,
  SecureNotePayload,
  WifiPayload,
} from '../../api/types';

export type {
  AddressPayload,
  CreditCardPayload,
  ItemCategory,
  ItemData,
  LoginPayload,
  PasskeyPayload,
  PersonalDocumentPayload,
  SecureFilePayload,
  SecureNotePayload,
  Vault,
  VaultFolder,
  VaultItem,
  WifiPayload,
} from '../../api/types';

export type BuiltInFolder = 'Personal' | 'Family' | 'Finance' | 'Work';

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

/** A payload together with its kind, the key of `data`. */
export type Payload = { [K in ItemCategory]: { kind: K; value: PayloadByKind[K] } }[ItemCategory];

export type SpecialView = 'HOME' | 'ALL' | 'FAVORITES' | 'AUTHENTICATOR' | 'PASSKEYS';
/** A special view or a category name; any other category name filters the same way. */
export type View = SpecialView | ItemCategory | (string & {});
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
