// The health dialog's own reading of the vault's logins. Unlike the sidebar's issue count, an empty
// password is short here, and every login sharing a password is listed.
import { payloadOf } from '../vault/select';
import type { LoginPayload, VaultItem } from '../vault/types';

export type LoginItem = { item: VaultItem; login: LoginPayload };

export type HealthReport = {
  logins: LoginItem[];
  short: VaultItem[];
  repeated: VaultItem[];
  withoutSecondFactor: VaultItem[];
  score: number;
  verdict: string;
};

export const SHORT_BELOW = 10;

/** Items whose `data` holds a Login payload, in vault order. */
export function loginItems(items: readonly VaultItem[]): LoginItem[] {
  const logins: LoginItem[] = [];
  for (const item of items) {
    const payload = payloadOf(item);
    if (payload !== null && payload.kind === 'Login') logins.push({ item, login: payload.value });
  }
  return logins;
}

// An imported record may lack a field; treat it as empty rather than crash the dialog.
const text = (value: unknown): string => (typeof value === 'string' ? value : '');

export function protectionScore(loginCount: number, shortCount: number, repeatedCount: number): number {
  if (loginCount === 0) return 100;
  return Math.min(100, Math.max(25, 100 - 15 * shortCount - 10 * repeatedCount));
}

export function verdictFor(score: number): string {
  if (score >= 85) return 'Excelente!';
  if (score >= 60) return 'Bom, mas pode melhorar';
  return 'Atenção necessária';
}

export function healthReport(items: readonly VaultItem[]): HealthReport {
  const logins = loginItems(items);
  const carriers = new Map<string, number>();
  for (const { login } of logins) {
    const password = text(login.password);
    if (password !== '') carriers.set(password, (carriers.get(password) ?? 0) + 1);
  }
  const short = logins.filter(({ login }) => text(login.password).length < SHORT_BELOW).map((l) => l.item);
  const repeated = logins
    .filter(({ login }) => (carriers.get(text(login.password)) ?? 0) > 1)
    .map((l) => l.item);
  // A secret of blanks counts as present.
  const withoutSecondFactor = logins.filter(({ login }) => text(login.totp_secret) === '').map((l) => l.item);
  const score = protectionScore(logins.length, short.length, repeated.length);
  return { logins, short, repeated, withoutSecondFactor, score, verdict: verdictFor(score) };
}

/** Whole numbers with dots between groups of three digits: 3861493 reads "3.861.493". */
export function brazilianCount(n: number): string {
  const digits = String(Math.trunc(Math.abs(n)));
  const grouped = digits.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return n < 0 ? `-${grouped}` : grouped;
}
