import { useEffect, type RefObject } from 'react';

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
  '[contenteditable="true"]',
].join(',');

/** The controls Tab can reach inside `panel`, in document order. */
export function focusableIn(panel: HTMLElement): HTMLElement[] {
  return Array.from(panel.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (element) => element.tabIndex >= 0 && (typeof element.checkVisibility !== 'function' || element.checkVisibility()),
  );
}

// Open dialogs, the newest last: only the newest keeps the keyboard.
const openPanels: HTMLElement[] = [];

/**
 * Keeps the keyboard inside an open dialog: focus moves to its first control when it opens (unless a
 * control of its own took it already), Tab and Shift+Tab cycle through its controls, and focus goes back
 * to the control that opened it when it closes.
 */
export function useDialogFocus(panelRef: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const panel = panelRef.current;
    if (!panel) return;
    const opener = document.activeElement instanceof HTMLElement && !panel.contains(document.activeElement) ? document.activeElement : null;
    openPanels.push(panel);
    if (!panel.contains(document.activeElement)) (focusableIn(panel)[0] ?? panel).focus();

    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Tab' || event.defaultPrevented || openPanels.at(-1) !== panel) return;
      const controls = focusableIn(panel);
      if (controls.length === 0) {
        event.preventDefault();
        panel.focus();
        return;
      }
      const at = controls.indexOf(document.activeElement as HTMLElement);
      const first = controls[0]!;
      const last = controls.at(-1)!;
      if (at === -1) {
        event.preventDefault();
        (event.shiftKey ? last : first).focus();
      } else if (event.shiftKey && at === 0) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && at === controls.length - 1) {
        event.preventDefault();
        first.focus();
      }
    };
    document.addEventListener('keydown', onKeyDown, true);
    return () => {
      document.removeEventListener('keydown', onKeyDown, true);
      openPanels.splice(openPanels.indexOf(panel), 1);
      if (opener?.isConnected && (document.activeElement === document.body || panel.contains(document.activeElement) || !document.activeElement?.isConnected)) {
        opener.focus();
      }
    };
  }, [panelRef]);
}
