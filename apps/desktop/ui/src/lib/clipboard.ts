// The page's one copy action. Each copy re-arms the page-wide clipboard clearing (useClipboardClear),
// which subscribes here with the copied text, and is announced to screen readers.
import { announce } from './announce';

type CopyListener = (text: string) => void;
const listeners = new Set<CopyListener>();

/**
 * Starts the clipboard write without waiting for it (a failed write is ignored), arms the clearing and
 * announces `announcement` ("Senha copiada").
 */
export function copyToClipboard(text: string, announcement: string): void {
  try {
    void navigator.clipboard?.writeText(text).catch(() => undefined);
  } catch {
    // No clipboard in this web view: the caller's copied mark still shows.
  }
  for (const listener of listeners) listener(text);
  announce(announcement);
}

/** Calls `listener` with the text of every copyToClipboard; returns the unsubscribe function. */
export function onCopyToClipboard(listener: CopyListener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
