// The page's two preferences in local storage (written by the settings dialog).

export const AUTOLOCK_MINUTES_KEY = 'tarvek_autolock_minutes';
export const CLIPBOARD_SECONDS_KEY = 'tarvek_clipboard_seconds';

// Missing or empty gives the default; "0" is a stored value. A text that is no number also gives the
// default, so a damaged entry neither locks at once nor clears the clipboard at once.
function readNumber(storage: Storage, key: string, fallback: number): number {
  const text = storage.getItem(key);
  if (text === null || text === '') return fallback;
  const value = Number(text);
  return Number.isFinite(value) ? value : fallback;
}

export const readAutoLockMinutes = (storage: Storage = localStorage) => readNumber(storage, AUTOLOCK_MINUTES_KEY, 5);

export const readClipboardSeconds = (storage: Storage = localStorage) => readNumber(storage, CLIPBOARD_SECONDS_KEY, 30);

// Written as the decimal text of the chosen number.
export const storeAutoLockMinutes = (minutes: number, storage: Storage = localStorage) =>
  storage.setItem(AUTOLOCK_MINUTES_KEY, String(minutes));

export const storeClipboardSeconds = (seconds: number, storage: Storage = localStorage) =>
  storage.setItem(CLIPBOARD_SECONDS_KEY, String(seconds));
