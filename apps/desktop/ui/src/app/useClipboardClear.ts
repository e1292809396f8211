import { useEffect, useRef } from 'react';
import { onCopyToClipboard } from '../lib/clipboard';
import { readClipboardSeconds } from '../lib/preferences';

/**
 * One clearing timer for the page's whole life, re-armed by every copyToClipboard and every copy
 * event in the document. When it fires it writes the empty text and, if that worked, calls onCleared.
 */
export function useClipboardClear(onCleared: () => void): void {
  const onClearedRef = useRef(onCleared);
  onClearedRef.current = onCleared;

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const clear = async () => {
      timer = undefined;
      const clipboard = navigator.clipboard;
      if (!clipboard || typeof clipboard.writeText !== 'function') return;
      try {
        await clipboard.writeText('');
      } catch {
        return;
      }
      onClearedRef.current();
    };
    const arm = () => {
      if (timer !== undefined) clearTimeout(timer);
      timer = undefined;
      const seconds = readClipboardSeconds();
      if (seconds <= 0) return;
      timer = setTimeout(() => void clear(), seconds * 1000);
    };
    const unsubscribe = onCopyToClipboard(arm);
    document.addEventListener('copy', arm);
    return () => {
      unsubscribe();
      document.removeEventListener('copy', arm);
      if (timer !== undefined) clearTimeout(timer);
    };
  }, []);
}
