import { Lock, Search } from 'lucide-react';
import type { Ref } from 'react';
import AddMenu from './AddMenu';
import ItemRow from './ItemRow';
import { useCopiedMark } from './useCopiedMark';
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
  onCopy: (text: string) => void;
};

export default function ItemList(props: Props) {
  const [copiedId, markCopied] = useCopiedMark();

  return (
    <main className="flex min-h-0 min-w-0 flex-1 flex-col bg-canvas">
      <div className="flex shrink-0 items-center gap-3 border-b border-line bg-sidebar px-6 py-4">
        <AddMenu onNewItem={props.onNewItem} />
        <label className="relative max-w-xl flex-1">
          <Search size={16} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-fg-faint" aria-hidden />
          <input
            ref={props.searchRef}
            type="search"
            aria-label="Pesquisar"
            placeholder="Pesquisar (Ctrl+F)"
            value={props.searchQuery}
            onChange={(event) => props.onSearchChange(event.target.value)}
            className="w-full rounded-xl border border-line-strong bg-field py-2 pr-3 pl-9 text-sm text-fg-strong placeholder:text-fg-faint focus:border-purple-500 focus:ring-2 focus:ring-purple-500/20 focus:outline-none"
          />
        </label>
        <button
          type="button"
          title="Bloquear cofre agora (Ctrl+L)"
          aria-label="Bloquear cofre agora (Ctrl+L)"
          onClick={props.onLockVault}
          className="ml-auto flex h-9 w-9 shrink-0 items-center justify-center rounded-xl border border-line-strong text-fg-muted hover:border-rose-500/40 hover:bg-rose-500/10 hover:text-rose-400"
        >
          <Lock size={16} aria-hidden />
        </button>
      </div>

      {props.items.length === 0 ? (
        <div className="flex flex-1 flex-col items-center justify-center gap-3 p-8 text-center">
          <span className="flex h-14 w-14 items-center justify-center rounded-2xl bg-white/5 text-fg-faint">
            <Search size={24} aria-hidden />
          </span>
          <p className="text-sm font-bold text-fg-strong">Nenhum item encontrado</p>
          <p className="max-w-sm text-xs text-fg-muted">
            {props.searchQuery !== ''
              ? 'Tente ajustar os termos de pesquisa ou remover os filtros aplicados.'
              : 'Seu cofre está limpo. Comece adicionando um novo item ou importando do Kaspersky.'}
          </p>
        </div>
      ) : (
        <ul className="min-h-0 flex-1 space-y-2 overflow-y-auto px-6 py-4" aria-label="Itens do cofre">
          {props.items.map((item, index) => (
            <ItemRow
              // Imported vaults may repeat an id.
              key={`${index}:${item.id}`}
              item={item}
              copied={copiedId === item.id}
              onSelect={props.onSelectItem}
              onToggleFavorite={props.onToggleFavorite}
              onCopy={(row, value) => {
                props.onCopy(value);
                markCopied(row.id);
              }}
            />
          ))}
        </ul>
      )}
    </main>
  );
}
