import { COPIED_TEXTS } from './detail-context';
import { KIND_NAMES, kindRules } from './kinds';
import type {
  FolderFilter,
  ItemCategory,
  ItemCounts,
  Payload,
  VaultFolder,
  VaultItem,
  View,
} from './types';

/** The item's payload, told by the key of `data` (never by `category`); null for an unknown key. */
export function payloadOf(item: Pick<VaultItem, 'data'>): Payload | null {
  const data = item.data as Record<string, unknown> | null;
  if (data === null || typeof data !== 'object') return null;
  for (const kind of KIND_NAMES) {
    if (Object.prototype.hasOwnProperty.call(data, kind)) {
      return { kind, value: data[kind] } as Payload;
    }
  }
  return null;
}

export function isBuiltInFolder(folder: VaultFolder, name: string): boolean {
  return typeof folder === 'string' && folder === name;
}

// Views that show every item; any other view but the favourites is a category name.
const UNFILTERED_VIEWS = new Set<View>(['ALL', 'HOME', 'AUTHENTICATOR', 'PASSKEYS']);

function passesView(item: VaultItem, view: View): boolean {
  if (view === 'FAVORITES') return item.favorite;
  return UNFILTERED_VIEWS.has(view) || item.category === view;
}

function searchedFields(item: VaultItem): Array<string | null | undefined> {
  const fields: Array<string | null | undefined> = [item.title];
  if (item.notes != null) fields.push(item.notes);
  const payload = payloadOf(item);
  if (payload !== null) fields.push(...kindRules(payload.kind).searched(payload.value));
  return fields;
}

/** Items shown by a list view: view, then folder, then search; the vault's order is kept. */
export function filterItems(
  items: readonly VaultItem[],
  view: View,
  folder: FolderFilter,
  query: string,
): VaultItem[] {
  // Blanks inside and around the query are part of what is looked for.
  const needle = query.trim() === '' ? null : query.toLowerCase();
  return items.filter((item) => {
    if (!passesView(item, view)) return false;
    if (folder !== 'ALL' && !isBuiltInFolder(item.folder, folder)) return false;
    if (needle === null) return true;
    return loweredFields(item).some((field) => field.includes(needle));
  });
}

/** Works out the searched text of `items` ahead of the first search, a slice at a time; returns a cancel. */
export function prepareSearch(items: readonly VaultItem[]): () => void {
  // While the page is idle where the engine says so, else a little later than anything pending.
  const idle = typeof requestIdleCallback === 'function';
  const later = (run: () => void) => (idle ? requestIdleCallback(run) : setTimeout(run, 20));
  const cancel = (handle: number | ReturnType<typeof setTimeout>) =>
    idle ? cancelIdleCallback(handle as number) : clearTimeout(handle as ReturnType<typeof setTimeout>);
  let next = 0;
  const slice = () => {
    for (const end = Math.min(items.length, next + 500); next < end; next += 1) loweredFields(items[next]!);
    if (next < items.length) handle = later(slice);
  };
  let handle = later(slice);
  return () => cancel(handle);
}

// Items are replaced on every change, never altered, so each one's lower-cased fields are worked out once.
const lowered = new WeakMap<VaultItem, string[]>();

function loweredFields(item: VaultItem): string[] {
  let fields = lowered.get(item);
  if (fields === undefined) {
    fields = searchedFields(item)
      .filter((field) => typeof field === 'string')
      .map((field) => field.toLowerCase());
    lowered.set(item, fields);
  }
  return fields;
}

export function hasTotpSecret(item: VaultItem): boolean {
  const payload = payloadOf(item);
  return (
    payload !== null &&
    payload.kind === 'Login' &&
    payload.value.totp_secret != null &&
    payload.value.totp_secret.trim() !== ''
  );
}

/** Short passwords count once each; a password shared by k logins adds k - 1. */
export function healthIssueCount(items: readonly VaultItem[]): number {
  let issues = 0;
  const carriers = new Map<string, number>();
  for (const item of items) {
    const payload = payloadOf(item);
    if (payload === null || payload.kind !== 'Login') continue;
    const password = payload.value.password;
    if (typeof password !== 'string' || password === '') continue;
    if (password.length < 10) issues += 1;
    carriers.set(password, (carriers.get(password) ?? 0) + 1);
  }
  for (const k of carriers.values()) issues += k - 1;
  return issues;
}

export function itemCounts(items: readonly VaultItem[] | null | undefined): ItemCounts {
  const counts: ItemCounts = {
    total: 0,
    favorites: 0,
    logins: 0,
    wifis: 0,
    cards: 0,
    docs: 0,
    notes: 0,
    addresses: 0,
    passkeys: 0,
    totps: 0,
    healthIssues: 0,
  };
  if (!items) return counts;
  const byCategory: Partial<Record<ItemCategory, keyof ItemCounts>> = {
    Login: 'logins',
    Wifi: 'wifis',
    CreditCard: 'cards',
    PersonalDocument: 'docs',
    SecureNote: 'notes',
    Address: 'addresses',
    Passkey: 'passkeys',
  };
  for (const item of items) {
    counts.total += 1;
    if (item.favorite) counts.favorites += 1;
    const field = byCategory[item.category];
    if (field) counts[field] += 1;
    if (hasTotpSecret(item)) counts.totps += 1;
  }
  counts.healthIssues = healthIssueCount(items);
  return counts;
}

/** The grey line under a row's title. */
export function rowSummary(item: VaultItem): string {
  const payload = payloadOf(item);
  return payload === null ? '' : kindRules(payload.kind).summary(payload.value);
}

/** What a row's copy button copies; empty means the row has no copy button. */
export function rowCopyValue(item: VaultItem): string {
  const payload = payloadOf(item);
  return payload === null ? '' : kindRules(payload.kind).copyValue(payload.value);
}

/** What is read out when a row's copy button copied. */
export function rowCopiedText(item: VaultItem): string {
  const payload = payloadOf(item);
  const field = payload === null ? null : kindRules(payload.kind).copiedField;
  return field === null ? '' : COPIED_TEXTS[field];
}
