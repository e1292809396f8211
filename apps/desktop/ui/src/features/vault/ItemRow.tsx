import { Check, ChevronRight, Copy, Star } from 'lucide-react';
import { memo, type MouseEvent } from 'react';
import { categoryLook, folderBadge } from './look';
import { rowCopyValue, rowSummary } from './select';
import type { VaultItem } from './types';

/** A row's fixed height and the gap under it, in pixels: the list places rows by them. */
export const ROW_HEIGHT = 66;
export const ROW_GAP = 8;

type Props = {
  item: VaultItem;
  /** Position in the listed items, from 0. */
  index: number;
  /** How many items are listed. */
  setSize: number;
  copied: boolean;
  onSelect: (item: VaultItem) => void;
  onCopy: (item: VaultItem, value: string) => void;
  onToggleFavorite: (item: VaultItem) => void;
};

// Shown, and read, for a row whose title is empty or only blanks.
const UNTITLED = '(sem título)';

function ItemRow({ item, index, setSize, copied, onSelect, onCopy, onToggleFavorite }: Props) {
  const { icon: Icon, accent } = categoryLook(item.category);
  const badge = folderBadge(item.folder);
  const copyValue = rowCopyValue(item);
  // The row is a clickable card; its buttons must not open the detail.
  const stop = (action: () => void) => (event: MouseEvent) => {
    event.stopPropagation();
    action();
  };

  return (
    <li
      role="listitem"
      aria-setsize={setSize}
      aria-posinset={index + 1}
      data-index={index}
      onClick={() => onSelect(item)}
      style={{ top: index * (ROW_HEIGHT + ROW_GAP), height: ROW_HEIGHT }}
      className="group absolute inset-x-0 flex cursor-pointer items-center gap-3 rounded-2xl border border-line bg-surface/60 px-4 transition-colors hover:border-line-strong hover:bg-surface"
    >
      <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-glare/5 transition-transform group-hover:scale-105">
        <Icon size={20} className={accent} aria-hidden />
      </span>
      <div className="min-w-0 flex-1">
        <div className="flex min-w-0 items-center gap-2">
          <button
            type="button"
            data-row-title
            title={item.title}
            className="truncate rounded text-left text-sm font-bold text-fg-strong group-hover:text-accent-text focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent"
            onClick={stop(() => onSelect(item))}
          >
            {item.title.trim() === '' ? <span className="font-normal text-fg-muted italic">{UNTITLED}</span> : item.title}
          </button>
          {badge && (
            <span className={`shrink-0 rounded-full px-2 py-0.5 text-[10px] font-semibold ${badge.className}`}>
              {badge.text}
            </span>
          )}
        </div>
        <p className="truncate text-xs text-fg-muted">{rowSummary(item)}</p>
      </div>
      {copyValue !== '' && (
        <button
          type="button"
          title="Copiar dados"
          aria-label={copied ? 'Copiado' : 'Copiar dados'}
          onClick={stop(() => onCopy(item, copyValue))}
          className="rounded-lg p-2 text-fg-muted hover:bg-glare/5 hover:text-fg"
        >
          {copied ? <Check size={16} className="text-accent-text" aria-hidden /> : <Copy size={16} aria-hidden />}
        </button>
      )}
      <button
        type="button"
        title={item.favorite ? 'Remover dos favoritos' : 'Favoritar'}
        aria-label={item.favorite ? 'Remover dos favoritos' : 'Favoritar'}
        aria-pressed={item.favorite}
        onClick={stop(() => onToggleFavorite(item))}
        className={`rounded-lg p-2 hover:bg-glare/5 ${item.favorite ? 'text-caution' : 'text-fg-faint opacity-0 group-hover:opacity-100 focus:opacity-100'}`}
      >
        <Star size={16} fill={item.favorite ? 'currentColor' : 'none'} aria-hidden />
      </button>
      <ChevronRight size={16} className="shrink-0 text-fg-faint" aria-hidden />
    </li>
  );
}

/** Redrawn only when its own item, position or copied mark changes. */
export default memo(ItemRow);
