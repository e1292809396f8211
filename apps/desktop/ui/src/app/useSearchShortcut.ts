import { useEffect, useRef } from 'react';

export const SEARCH_FOCUS_DELAY_MS = 50;

/**
 * Ctrl+F or Cmd+F anywhere: the web view's own find is suppressed, onShortcut runs, and 50 ms later
 * (once the list has had time to show) the search field is focused with its text selected.
 */
export function useSearchShortcut(onShortcut: () => void, searchRef: React.RefObject<HTMLInputElement | null>): void {
  const onShortcutRef = useRef(onShortcut);
  onShortcutRef.current = onShortcut;

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.key.toLowerCase() !== 'f') return;
      event.preventDefault();
      onShortcutRef.current();
      if (timer !== undefined) clearTimeout(timer);
      timer = setTimeout(() => {
        timer = undefined;
        const field = searchRef.current;
        if (field) {
          field.focus();
          field.select();
        }
      }, SEARCH_FOCUS_DELAY_MS);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      if (timer !== undefined) clearTimeout(timer);
    };
  }, [searchRef]);
}
