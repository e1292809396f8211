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

/**
 * Puts the focus on the page's stand-in place: the element marked `data-focus-fallback` with the lowest
 * number that is shown (the item list, a view's heading). Answers whether one took it.
 */
export function focusStandIn(): boolean {
  const places = Array.from(document.querySelectorAll<HTMLElement>('[data-focus-fallback]'))
    .filter((element) => !element.closest('[hidden]') && (typeof element.checkVisibility !== 'function' || element.checkVisibility()))
    .sort((a, b) => Number(a.dataset.focusFallback) - Number(b.dataset.focusFallback));
  places[0]?.focus();
  return places.length > 0;
}

/** The title button of the row at `index` of a drawn list (its rows mark their index and their title). */
export function rowTitleAt(list: ParentNode, index: number): HTMLElement | null {
  return list.querySelector<HTMLElement>(`li[data-index="${index}"] [data-row-title]`);
}

/** Where the focus goes back when the dialog's opener went away with it (a deleted row, a closed menu's entry). */
function focusInsteadOf(row: { list: HTMLElement; index: number } | null): void {
  if (row?.list.isConnected) {
    // The row that took the opener's place, or the one before it when the opener's was the last.
    const next = rowTitleAt(row.list, row.index) ?? rowTitleAt(row.list, row.index - 1);
    if (next) {
      next.focus();
      return;
    }
  }
  focusStandIn();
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
    const active = document.activeElement;
    // The body is no opener: the control that opened the dialog went away as it opened (a menu's entry).
    const opener = active instanceof HTMLElement && active !== document.body && !panel.contains(active) ? active : null;
    const openerRow = opener?.closest<HTMLElement>('li[data-index]');
    const openerList = openerRow?.closest<HTMLElement>('ul');
    const row = openerRow && openerList ? { list: openerList, index: Number(openerRow.dataset.index) } : null;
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
      if (document.activeElement !== document.body && !panel.contains(document.activeElement) && document.activeElement?.isConnected) return;
      // The page redraws without the dialog first: the row in the opener's place exists only then.
      if (opener?.isConnected) opener.focus();
      else queueMicrotask(() => {
        if (document.activeElement === document.body || !document.activeElement?.isConnected) focusInsteadOf(row);
      });
    };
  }, [panelRef]);
}
