import { Lock, Search } from 'lucide-react';
import { useCallback, useLayoutEffect, useRef, useState, type KeyboardEvent, type Ref } from 'react';
import { rowTitleAt } from '../../ui/useDialogFocus';
import AddMenu from './AddMenu';
import ItemRow, { ROW_GAP, ROW_HEIGHT } from './ItemRow';
import { rowCopiedText } from './select';
import { useCopiedMark } from './useCopiedMark';
import { useRowWindow } from './useRowWindow';
import type { ItemCategory, VaultItem } from './types';

type Props = {
  items: VaultItem[];
  searchQuery: string;
  searchRef?: Ref<HTMLInputElement>;
  onSearchChange: (text: string) => void;
  onSelectItem: (item: VaultItem) => void;
  onToggleFavorite: (item: VaultItem) => void;
  onNewItem: (category: ItemCategory) => void;
  onLockVault: () => void;
  /** Copies `text`, announcing `announcement`. */
  onCopy: (text: string, announcement: string) => void;
};

const PITCH = ROW_HEIGHT + ROW_GAP;
// The list's own padding above the first row (py-4).
const LEADING = 16;

/** Where a key moves the focus from row `at` of `count`, `page` rows making a page; null for other keys. */
function keyTarget(key: string, at: number, count: number, page: number): number | null {
  const to = { ArrowDown: at + 1, ArrowUp: at - 1, PageDown: at + page, PageUp: at - page, Home: 0, End: count - 1 }[key];
  return to === undefined ? null : Math.min(count - 1, Math.max(0, to));
}

export default function ItemList(props: Props) {
  const [copiedId, markCopied] = useCopiedMark();
  const scroller = useRef<HTMLDivElement>(null);
  const count = props.items.length;
  const { start, end, scrollToIndex, scrollToTop } = useRowWindow(scroller, count, { pitch: PITCH, leading: LEADING });
  const [focusIndex, setFocusIndex] = useState<number | null>(null);

  // The rows' handlers stay the same functions across redraws, so a row redraws only for its own item.
  const latest = useRef(props);
  latest.current = props;
  const items = props.items;
  const onSelect = useCallback((item: VaultItem) => latest.current.onSelectItem(item), []);
  const onToggleFavorite = useCallback((item: VaultItem) => latest.current.onToggleFavorite(item), []);
  const onCopy = useCallback(
    (row: VaultItem, value: string) => {
      latest.current.onCopy(value, rowCopiedText(row));
      markCopied(row.id);
    },
    [markCopied],
  );

  // A new search starts at the first match.
  useLayoutEffect(scrollToTop, [props.searchQuery, scrollToTop]);

  useLayoutEffect(() => {
    if (focusIndex === null) return;
    if (scroller.current) rowTitleAt(scroller.current, focusIndex)?.focus();
    setFocusIndex(null);
  }, [focusIndex]);

  const onListKey = (event: KeyboardEvent<HTMLUListElement>) => {
    const row = (event.target as HTMLElement).closest<HTMLElement>('li[data-index]');
    if (!row) return;
    const page = Math.max(1, Math.floor((scroller.current?.clientHeight ?? 0) / PITCH));
    const to = keyTarget(event.key, Number(row.dataset.index), count, page);
    if (to === null) return;
    event.preventDefault();
    scrollToIndex(to);
    setFocusIndex(to);
  };

  // The range may still be the one of a longer list until the layout effect measures again.
  const rows = items.slice(start, end).map((item, offset) => {
    const index = start + offset;
    return (
      <ItemRow
        // Imported vaults may repeat an id.
        key={`${index}:${item.id}`}
        item={item}
        index={index}
        setSize={count}
        copied={copiedId === item.id}
        onSelect={onSelect}
        onToggleFavorite={onToggleFavorite}
        onCopy={onCopy}
      />
    );
  });

  return (
    <main className="flex min-h-0 min-w-0 flex-1 flex-col bg-canvas">
      <div className="flex shrink-0 items-center gap-3 border-b border-line bg-sidebar px-6 py-4">
        <AddMenu onNewItem={props.onNewItem} />
        <label className="relative max-w-xl flex-1">
          <Search size={16} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-fg-faint" aria-hidden />
          <input
            ref={props.searchRef}
            data-focus-fallback="2"
            type="search"
            aria-label="Pesquisar"
            placeholder="Pesquisar (Ctrl+F)"
            value={props.searchQuery}
            onChange={(event) => props.onSearchChange(event.target.value)}
            className="w-full rounded-xl border border-line-strong bg-field py-2 pr-3 pl-9 text-sm text-fg-strong placeholder:text-fg-faint focus:border-brand focus:ring-2 focus:ring-brand-fill/20 focus:outline-none"
          />
        </label>
        <button
          type="button"
          title="Bloquear cofre agora (Ctrl+L)"
          aria-label="Bloquear cofre agora (Ctrl+L)"
          onClick={props.onLockVault}
          className="ml-auto flex h-9 w-9 shrink-0 items-center justify-center rounded-xl border border-line-strong text-fg-muted hover:border-alert-fill/40 hover:bg-alert-fill/10 hover:text-alert"
        >
          <Lock size={16} aria-hidden />
        </button>
      </div>

      <div ref={scroller} className="min-h-0 flex-1 overflow-y-auto px-6 py-4" hidden={count === 0}>
        {/* Only the rows near the view are drawn; the list keeps the height of all of them. */}
        {/* Where the focus goes when a dialog's opener is gone (a deleted item, a cancelled new one). */}
        <ul
          tabIndex={-1}
          data-focus-fallback="1"
          className="relative rounded-2xl focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent"
          style={{ height: Math.max(0, count * PITCH - ROW_GAP) }}
          aria-label="Itens do cofre"
          onKeyDown={onListKey}
        >
          {rows}
        </ul>
      </div>
      {count === 0 && (
        <div className="flex flex-1 flex-col items-center justify-center gap-3 p-8 text-center">
          <span className="flex h-14 w-14 items-center justify-center rounded-2xl bg-glare/5 text-fg-faint">
            <Search size={24} aria-hidden />
          </span>
          <p className="text-sm font-bold text-fg-strong">Nenhum item encontrado</p>
          <p className="max-w-sm text-xs text-fg-muted">
            {props.searchQuery !== ''
              ? 'Tente ajustar os termos de pesquisa ou remover os filtros aplicados.'
              : 'Seu cofre está limpo. Comece adicionando um novo item ou importando do Kaspersky.'}
          </p>
        </div>
      )}
    </main>
  );
}
