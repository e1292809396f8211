import type { AddressPayload } from './types';

/** Where a login's address opens: as stored when it starts with "http" (any case), else over https. */
export function linkTarget(url: string): string {
  return /^http/i.test(url) ? url : `https://${url}`;
}

/** The address on one line, as "Copiar Completo" copies it. */
export function oneLineAddress(a: AddressPayload): string {
  const complement = a.complement != null && a.complement !== '' ? ` - ${a.complement}` : '';
  return `${a.street}, ${a.number}${complement}, ${a.neighborhood}, ${a.city} - ${a.state}, CEP: ${a.zip_code}`;
}

export const HIDDEN_LOGIN_PASSWORD = '\u2022'.repeat(16);
export const HIDDEN_WIFI_PASSWORD = '\u2022'.repeat(12);

/** The 2FA code as "Copiar" copies it: without the blank it is shown with. */
export function totpCopyText(shown: string): string {
  return shown.replace(/\s/g, '');
}
