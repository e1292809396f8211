import { useEffect, useRef } from 'react';
import { onCopyToClipboard } from '../lib/clipboard';
import { readClipboardSeconds } from '../lib/preferences';

// Line ends may come back from the system clipboard in another form than they went in.
const sameText = (a: string, b: string) => a.replace(/\r\n?/g, '\n') === b.replace(/\r\n?/g, '\n');

/**
 * One clearing timer for the page's whole life, re-armed by every copyToClipboard and every copy event
 * in the document. It remembers the text the page put on the clipboard until it fires, and then empties
 * the clipboard only if the clipboard still holds that text: a copy made since in another program, or one
 * that cannot be read back, stays. After emptying it calls onCleared.
 */
export function useClipboardClear(onCleared: () => void): void {
  const onClearedRef = useRef(onCleared);
  onClearedRef.current = onCleared;

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    // The page's last copy, held only while a clearing is armed for it; `copies` counts them, so that a
    // clearing under way yields to a newer copy.
    let copied = '';
    let copies = 0;

    const clear = async (copy: number) => {
      timer = undefined;
      // The copied secret is let go of now, whatever the clipboard holds.
      const mine = copied;
      copied = '';
      // Nothing of the page's to remove; and another program's copy may read as empty too.
      if (mine === '') return;
      const clipboard = navigator.clipboard;
      if (!clipboard || typeof clipboard.readText !== 'function' || typeof clipboard.writeText !== 'function') return;
      try {
        const held = await clipboard.readText();
        if (copy !== copies || !sameText(held, mine)) return;
        await clipboard.writeText('');
      } catch {
        return;
      }
      onClearedRef.current();
    };
    const arm = (text: string) => {
      copies += 1;
      copied = '';
      if (timer !== undefined) clearTimeout(timer);
      timer = undefined;
      const seconds = readClipboardSeconds();
      if (seconds <= 0) return;
      copied = text;
      const copy = copies;
      timer = setTimeout(() => void clear(copy), seconds * 1000);
    };
    // A copy from the page's text (Ctrl+C on a selection): the browser writes the clipboard once the event
    // is over, and what it wrote is then read back, whatever form the selection took.
    const copiedFromPage = () => {
      arm('');
      if (timer === undefined) return;
      const copy = copies;
      setTimeout(() => {
        void navigator.clipboard
          ?.readText?.()
          .then((text) => {
            if (copy === copies && timer !== undefined) copied = text;
          })
          .catch(() => undefined);
      }, 0);
    };

    const unsubscribe = onCopyToClipboard(arm);
    document.addEventListener('copy', copiedFromPage);
    return () => {
      unsubscribe();
      document.removeEventListener('copy', copiedFromPage);
      if (timer !== undefined) clearTimeout(timer);
    };
  }, []);
}
