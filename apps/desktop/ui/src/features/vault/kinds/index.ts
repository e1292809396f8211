// Every item kind's rules, keyed by the kind's name (the key of an item's `data`).
import type { ItemCategory, PayloadByKind } from '../types';
import { addressKind } from './address';
import { cardKind } from './card';
import { documentKind } from './document';
import type { KindRules, KindTable } from './kind';
import { loginKind } from './login';
import { noteKind } from './note';
import { passkeyKind } from './passkey';
import { secureFileKind } from './secure-file';
import { wifiKind } from './wifi';

/** In the order a payload's key is looked for. */
export const KINDS: KindTable = {
  Login: loginKind,
  Wifi: wifiKind,
  CreditCard: cardKind,
  PersonalDocument: documentKind,
  SecureNote: noteKind,
  Address: addressKind,
  Passkey: passkeyKind,
  SecureFile: secureFileKind,
};

export const KIND_NAMES = Object.keys(KINDS) as ItemCategory[];

/**
 * A kind's rules over any payload value. The table holds each kind's rules under its own name, so
 * the value of a payload always fits the rules its kind picks.
 */
export function kindRules(kind: ItemCategory): KindRules<PayloadByKind[ItemCategory]> {
  return KINDS[kind] as KindRules<PayloadByKind[ItemCategory]>;
}
