import { ChevronDown, Plus } from 'lucide-react';
import { useEffect, useId, useLayoutEffect, useRef, useState, type FocusEvent, type KeyboardEvent } from 'react';
import { CATEGORY_LOOK, categoryName } from './look';
import type { ItemCategory } from './types';

type Props = { onNewItem: (category: ItemCategory) => void };

const ENTRIES: ItemCategory[] = ['Login', 'CreditCard', 'Address', 'SecureNote', 'Passkey', 'Wifi'];
const FileIcon = CATEGORY_LOOK.SecureFile.icon;

// Which entry takes the focus when the menu opens.
type Opening = 'first' | 'last';

/** The entries that can take the focus, in order (the disabled one is passed over). */
const entriesOf = (menu: HTMLElement | null) => [...(menu?.querySelectorAll<HTMLElement>('[role="menuitem"]:not(:disabled)') ?? [])];

/** Where a key moves the focus among `count` entries from `at`; null for other keys. */
function menuTarget(key: string, at: number, count: number): number | null {
  // From no entry, down is the first and up the last.
  const from = at < 0 ? (key === 'ArrowUp' ? 0 : -1) : at;
  const to = { ArrowDown: (from + 1) % count, ArrowUp: (from - 1 + count) % count, Home: 0, End: count - 1 }[key];
  return to === undefined ? null : to;
}

/**
 * The "Adicionar" button and its menu of new items. The menu takes the focus on its first entry as it
 * opens (its last with ArrowUp on the button); the arrows, Home and End move among the entries; Escape
 * closes it and hands the focus back to the button, and it closes when the focus or a click goes elsewhere.
 */
export default function AddMenu({ onNewItem }: Props) {
  const [open, setOpen] = useState<Opening | null>(null);
  const boxRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const buttonId = useId();

  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (boxRef.current && !boxRef.current.contains(event.target as Node)) setOpen(null);
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, []);

  useLayoutEffect(() => {
    if (open === null) return;
    const entries = entriesOf(menuRef.current);
    (open === 'first' ? entries[0] : entries.at(-1))?.focus();
  }, [open]);

  const closeToButton = () => {
    setOpen(null);
    buttonRef.current?.focus();
  };
  const onButtonKey = (event: KeyboardEvent) => {
    if (event.key === 'Escape' && open !== null) {
      event.preventDefault();
      setOpen(null);
      return;
    }
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    event.preventDefault();
    setOpen(event.key === 'ArrowDown' ? 'first' : 'last');
  };
  const onMenuKey = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      closeToButton();
      return;
    }
    const entries = entriesOf(menuRef.current);
    const to = menuTarget(event.key, entries.indexOf(document.activeElement as HTMLElement), entries.length);
    if (to === null) return;
    event.preventDefault();
    entries[to]?.focus();
  };
  // Tabbing or clicking away closes the menu; the focus goes where it was going.
  const onFocusLeaving = (event: FocusEvent) => {
    if (open !== null && !boxRef.current?.contains(event.relatedTarget as Node | null)) setOpen(null);
  };

  return (
    <div ref={boxRef} className="relative shrink-0" onBlur={onFocusLeaving}>
      <button
        ref={buttonRef}
        id={buttonId}
        type="button"
        aria-haspopup="menu"
        aria-expanded={open !== null}
        onClick={() => setOpen((was) => (was === null ? 'first' : null))}
        onKeyDown={onButtonKey}
        className="flex items-center gap-2 rounded-xl bg-gradient-to-r from-brand-from via-brand-via to-brand-from px-4 py-2 text-sm font-bold text-fg-strong hover:from-brand-hover-from hover:via-brand-hover-to hover:to-brand-hover-to"
      >
        <Plus size={16} aria-hidden />
        Adicionar
        <ChevronDown size={14} className={`transition-transform ${open !== null ? 'rotate-180' : ''}`} aria-hidden />
      </button>
      {open !== null && (
        <div
          ref={menuRef}
          role="menu"
          aria-labelledby={buttonId}
          onKeyDown={onMenuKey}
          className="absolute top-full left-0 z-20 mt-2 w-56 rounded-2xl border border-line bg-surface p-1.5 shadow-2xl"
        >
          {ENTRIES.map((kind) => {
            const { icon: Icon, accent } = CATEGORY_LOOK[kind];
            return (
              <button
                key={kind}
                type="button"
                role="menuitem"
                tabIndex={-1}
                onClick={() => {
                  setOpen(null);
                  onNewItem(kind);
                }}
                className="flex w-full items-center gap-3 rounded-xl px-3 py-2 text-left text-sm text-fg hover:bg-glare/5 focus:bg-glare/5 focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-accent"
              >
                <Icon size={16} className={accent} aria-hidden />
                {categoryName(kind, 'addMenu')}
              </button>
            );
          })}
          <div className="my-1 border-t border-line" />
          <button
            type="button"
            role="menuitem"
            tabIndex={-1}
            disabled
            title="Arquivos desativados temporariamente para economizar a cota do R2"
            className="flex w-full cursor-not-allowed items-center justify-between rounded-xl px-3 py-2 text-left text-sm text-fg-muted opacity-50"
          >
            <span className="flex items-center gap-3">
              <FileIcon size={16} className={CATEGORY_LOOK.SecureFile.accent} aria-hidden />
              {categoryName('SecureFile', 'addMenu')}
            </span>
            <span className="rounded-full bg-glare/5 px-1.5 text-[10px]">R2</span>
          </button>
        </div>
      )}
    </div>
  );
}
