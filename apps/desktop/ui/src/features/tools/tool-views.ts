// What the authenticator and passkeys views list and how they show it.
import { payloadOf } from '../vault/select';
import type { VaultItem } from '../vault/types';

/** Logins (told by the key of `data`) whose secret keeps some text after trimming, in vault order. */
export function itemsWithCode(items: readonly VaultItem[]): VaultItem[] {
  return items.filter((item) => secretOf(item) !== null);
}

/** The stored secret, untouched, or null when the item shows no code. */
export function secretOf(item: VaultItem): string | null {
  const payload = payloadOf(item);
  if (payload === null || payload.kind !== 'Login') return null;
  const secret = payload.value.totp_secret;
  return typeof secret === 'string' && secret.trim() !== '' ? secret : null;
}

export function passkeyItems(items: readonly VaultItem[]): VaultItem[] {
  return items.filter((item) => item.category === 'Passkey');
}

const lower = (value: unknown) => (typeof value === 'string' ? value.toLowerCase() : '');

function matches(query: string, fields: unknown[]): boolean {
  // Blanks count as text to look for; a query of blanks only matches everything.
  if (query.trim() === '') return true;
  const needle = query.toLowerCase();
  return fields.some((field) => lower(field).includes(needle));
}

export function searchAuthenticator(items: readonly VaultItem[], query: string): VaultItem[] {
  return items.filter((item) => {
    const payload = payloadOf(item);
    return matches(query, [item.title, payload?.kind === 'Login' ? payload.value.username : '']);
  });
}

export function searchPasskeys(items: readonly VaultItem[], query: string): VaultItem[] {
  return items.filter((item) => {
    const payload = payloadOf(item);
    const passkey = payload?.kind === 'Passkey' ? payload.value : null;
    return matches(query, [item.title, passkey?.rp_id, passkey?.user_name]);
  });
}

/** Six characters read "123 456"; other text as it came; none as "--- ---". */
export function shownCode(code: string | null | undefined): string {
  if (code == null || code === '') return '--- ---';
  return code.length === 6 ? `${code.slice(0, 3)} ${code.slice(3)}` : code;
}

/** "1 código", "0 códigos", "2 códigos". */
export function countLabel(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

/** The item's own creation day as day/month/year in local time, or "Recente" when there is none. */
export function creationDay(createdAt: string | null | undefined): string {
  if (!createdAt) return 'Recente';
  const at = new Date(createdAt);
  if (Number.isNaN(at.getTime())) return 'Recente';
  const two = (n: number) => String(n).padStart(2, '0');
  return `${two(at.getDate())}/${two(at.getMonth() + 1)}/${at.getFullYear()}`;
}

/** Domain line and account line of a passkey card, with their fixed substitutes. */
export function passkeyLines(item: VaultItem): { domain: string; account: string } {
  const payload = payloadOf(item);
  const passkey = payload?.kind === 'Passkey' ? payload.value : null;
  return {
    domain: passkey && typeof passkey.rp_id === 'string' && passkey.rp_id !== '' ? passkey.rp_id : 'Chave FIDO2',
    account: passkey && typeof passkey.user_name === 'string' && passkey.user_name !== '' ? passkey.user_name : 'Conta Vinculada',
  };
}
