// Checks of the backend's answers against the records the page expects. A check hands the answer back
// unchanged when it fits (fields the page does not know stay in it, so a save writes them back), and
// otherwise throws a text that names the command, the place in the answer and what was expected there.
import type {
  ConnectSession,
  ConnectStatus,
  ItemCategory,
  ItemData,
  PairedDeviceInfo,
  UpdateInfo,
  Vault,
  VaultFolder,
  VaultItem,
} from './types';

/** True when `value` has the shape; otherwise throws the failure text. */
export type Shape<T> = (value: unknown, at: Place) => value is T;

/** Where in which command's answer a check looks. */
export type Place = { command: string; path: string };

/** Turns a command's raw answer into the page's value, or throws the failure text. */
export type Decoder<T> = (answer: unknown, command: string) => T;

const within = (at: Place, step: string): Place => ({ command: at.command, path: `${at.path}${step}` });

function wrong(at: Place, expected: string): never {
  throw `Resposta inválida do comando ${at.command}: em ${at.path}, esperava-se ${expected}.`;
}

const isObject = (value: unknown): value is object => typeof value === 'object' && value !== null && !Array.isArray(value);

export const text: Shape<string> = (v, at): v is string => typeof v === 'string' || wrong(at, 'um texto');
export const number: Shape<number> = (v, at): v is number => typeof v === 'number' || wrong(at, 'um número');
export const yesNo: Shape<boolean> = (v, at): v is boolean => typeof v === 'boolean' || wrong(at, 'verdadeiro ou falso');

export const nullable =
  <T>(shape: Shape<T>): Shape<T | null> =>
  (v, at): v is T | null =>
    v === null || shape(v, at);

/** A field the backend may leave out. */
export const optional =
  <T>(shape: Shape<T>): Shape<T | undefined> =>
  (v, at): v is T | undefined =>
    v === undefined || shape(v, at);

export const oneOf =
  <const L extends readonly string[]>(...values: L): Shape<L[number]> =>
  (v, at): v is L[number] =>
    values.some((x) => x === v) || wrong(at, `um de ${values.join(', ')}`);

export const list =
  <T>(shape: Shape<T>): Shape<T[]> =>
  (v, at): v is T[] => {
    if (!Array.isArray(v)) return wrong(at, 'uma lista');
    return v.every((x, i) => shape(x, within(at, `[${i}]`)));
  };

export const pair =
  <A, B>(first: Shape<A>, second: Shape<B>): Shape<[A, B]> =>
  (v, at): v is [A, B] => {
    if (!Array.isArray(v) || v.length !== 2) return wrong(at, 'uma lista de dois valores');
    return first(v[0], within(at, '[0]')) && second(v[1], within(at, '[1]'));
  };

/** An object with at least these fields, each of its shape. */
export const record =
  <T extends object>(fields: { [K in keyof T]-?: Shape<T[K]> }): Shape<T> =>
  (v, at): v is T => {
    if (!isObject(v)) return wrong(at, 'um objeto');
    for (const key in fields) fields[key](Reflect.get(v, key), within(at, `.${key}`));
    return true;
  };

/** The decoder of an answer that must have `shape`, handed on as it came. */
export const checked =
  <T>(shape: Shape<T>): Decoder<T> =>
  (answer, command) => {
    if (shape(answer, { command, path: 'resposta' })) return answer;
    return wrong({ command, path: 'resposta' }, 'outra forma');
  };

/** As `checked`, for an answer that may be null or missing: both become null. */
export const checkedOrNull =
  <T>(shape: Shape<T>): Decoder<T | null> =>
  (answer, command) =>
    checked(nullable(shape))(answer ?? null, command);

/** The decoder of a command whose answer the page does not use. */
export const ignored: Decoder<void> = () => undefined;

const category: Shape<ItemCategory> = oneOf('Login', 'Wifi', 'CreditCard', 'PersonalDocument', 'SecureNote', 'Address', 'Passkey', 'SecureFile');

type PayloadShapes = { [K in ItemCategory]: Shape<Extract<ItemData, Record<K, unknown>>[K]> };
const payloads: PayloadShapes = {
  Login: record({ username: text, password: text, url: text, totp_secret: nullable(text) }),
  Wifi: record({ ssid: text, password: text, security: text, hidden: yesNo }),
  CreditCard: record({
    cardholder_name: text,
    card_number: text,
    expiration_month: text,
    expiration_year: text,
    cvv: text,
    brand: text,
    pin: nullable(text),
  }),
  PersonalDocument: record({
    doc_type: text,
    number: text,
    full_name: text,
    issuing_agency: nullable(text),
    issue_date: nullable(text),
    expiration_date: nullable(text),
  }),
  SecureNote: record({ content: text }),
  Address: record({
    recipient_name: text,
    street: text,
    number: text,
    complement: nullable(text),
    neighborhood: text,
    city: text,
    state: text,
    zip_code: text,
    country: text,
    phone: nullable(text),
  }),
  Passkey: record({ rp_id: text, user_name: text, credential_id: text, authenticator_type: text, created_at: text }),
  SecureFile: record({ file_name: text, file_size: number, mime_type: text, file_hash: nullable(text), blob_data: nullable(text) }),
};

/** One key, the kind's name, holding that kind's payload. */
const itemData: Shape<ItemData> = (v, at): v is ItemData => {
  if (!isObject(v)) return wrong(at, 'um objeto');
  const [kind, ...more] = Object.keys(v);
  if (kind === undefined || more.length > 0) return wrong(at, 'uma só chave, o tipo do item');
  const kindAt = within(at, `.${kind}`);
  return category(kind, kindAt) && payloads[kind](Reflect.get(v, kind), kindAt);
};

const builtInFolder = oneOf('Personal', 'Family', 'Finance', 'Work');
const folder: Shape<VaultFolder> = (v, at): v is VaultFolder =>
  isObject(v) ? record({ Custom: text })(v, at) : builtInFolder(v, at);

const item: Shape<VaultItem> = record({
  id: text,
  title: text,
  category,
  folder,
  favorite: yesNo,
  notes: nullable(text),
  tags: list(text),
  data: itemData,
  created_at: text,
  updated_at: text,
});

export const vault: Shape<Vault> = record({
  id: text,
  name: text,
  version: number,
  items: list(item),
  created_at: text,
  updated_at: text,
});

export const connectSession: Shape<ConnectSession> = record({
  session_id: text,
  mode: text,
  mobile_url: text,
  approved: yesNo,
  unlocked: yesNo,
  created_at: number,
});

export const connectStatus: Shape<ConnectStatus> = record({
  session_id: text,
  mode: text,
  approved: yesNo,
  unlocked: yesNo,
  expired: yesNo,
  vault: nullable(vault),
});

export const pairedDevice: Shape<PairedDeviceInfo> = record({ device_id: text, device_name: text, paired_at: number });

export const updateInfo: Shape<UpdateInfo> = record({
  current_version: text,
  latest_version: text,
  has_update: yesNo,
  download_url: text,
  release_date: nullable(text),
  install_blocked: optional(nullable(text)),
});
