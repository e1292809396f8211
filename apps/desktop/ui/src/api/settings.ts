// Outside addresses the page uses, fixed when the page is built (VITE_* variables at build time).

export type PageSettings = {
  /** Base of the breached-password range service; the shell's policy admits its origin. */
  hibpBaseUrl: string;
  /** Base of the maker's update endpoint (version file, setup program, downloads page). */
  updateBaseUrl: string;
};

export const pageSettings: PageSettings = {
  hibpBaseUrl: import.meta.env.VITE_TARVEK_HIBP_BASE_URL ?? 'https://api.pwnedpasswords.com',
  updateBaseUrl: import.meta.env.VITE_TARVEK_UPDATE_BASE_URL ?? 'https://updates.tarvek.com',
};

export function setupUrl(settings: PageSettings): string {
  return `${settings.updateBaseUrl}/downloads/Tarvek-Passwords-Setup.exe`;
}

/** The maker's downloads page, for people (opened in the system browser). */
export function downloadsPageUrl(settings: PageSettings): string {
  return `${settings.updateBaseUrl}/downloads`;
}
