// The page's one copy action. Each copy re-arms the page-wide clipboard clearing (useClipboardClear),
// which subscribes here.

type CopyListener = () => void;
const listeners = new Set<CopyListener>();

/** Starts the clipboard write without waiting for it (a failed write is ignored), then arms the clearing. */
export function copyToClipboard(text: string): void {
  try {
    void navigator.clipboard?.writeText(text).catch(() => undefined);
  } catch {
    // No clipboard in this web view: the caller's copied mark still shows.
  }
  for (const listener of listeners) listener();
}

/** Calls `listener` after every copyToClipboard; returns the unsubscribe function. */
export function onCopyToClipboard(listener: CopyListener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
