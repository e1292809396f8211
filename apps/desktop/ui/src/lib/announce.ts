// Short messages for screen readers (a copy, a notice, a new password), read out by the page's one
// polite live region (ui/LiveAnnouncer), which subscribes here.

type AnnounceListener = (text: string) => void;
const listeners = new Set<AnnounceListener>();

/** Has `text` read out politely, once per call (the same text twice is read twice). */
export function announce(text: string): void {
  if (text === '') return;
  for (const listener of listeners) listener(text);
}

/** Calls `listener` with every announced text; returns the unsubscribe function. */
export function onAnnounce(listener: AnnounceListener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
