import { ChevronDown, Plus } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { CATEGORY_LOOK, categoryName } from './look';
import type { ItemCategory } from './types';

type Props = { onNewItem: (category: ItemCategory) => void };

const ENTRIES: ItemCategory[] = ['Login', 'CreditCard', 'Address', 'SecureNote', 'Passkey', 'Wifi'];
const FileIcon = CATEGORY_LOOK.SecureFile.icon;

export default function AddMenu({ onNewItem }: Props) {
  const [open, setOpen] = useState(false);
  const boxRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (boxRef.current && !boxRef.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, []);

  return (
    <div ref={boxRef} className="relative shrink-0">
      <button
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
        className="flex items-center gap-2 rounded-xl bg-gradient-to-r from-brand-from via-brand-via to-brand-from px-4 py-2 text-sm font-bold text-fg-strong hover:from-brand-hover-from hover:via-brand-hover-to hover:to-brand-hover-to"
      >
        <Plus size={16} aria-hidden />
        Adicionar
        <ChevronDown size={14} className={`transition-transform ${open ? 'rotate-180' : ''}`} aria-hidden />
      </button>
      {open && (
        <div
          role="menu"
          className="absolute top-full left-0 z-20 mt-2 w-56 rounded-2xl border border-line bg-surface p-1.5 shadow-2xl"
        >
          {ENTRIES.map((kind) => {
            const { icon: Icon, accent } = CATEGORY_LOOK[kind];
            return (
              <button
                key={kind}
                type="button"
                role="menuitem"
                onClick={() => {
                  setOpen(false);
                  onNewItem(kind);
                }}
                className="flex w-full items-center gap-3 rounded-xl px-3 py-2 text-left text-sm text-fg hover:bg-glare/5"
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
