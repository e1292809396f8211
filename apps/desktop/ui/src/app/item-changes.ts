// The changes the page makes to the vault's items, as data, so a change made while an import runs can
// be replayed on the vault the import answers.
import type { ImportResult, VaultItem } from '../api/types';

export type ItemChange =
  /** The editor's save: replaces the item with the same id in place, or puts a new one first. */
  | { kind: 'save'; item: VaultItem }
  /** Flips the favourite mark and stamps `now` as the item's change time. */
  | { kind: 'toggleFavorite'; id: string; now: Date }
  /** Removes every item with that id. */
  | { kind: 'delete'; id: string };

export function applyItemChange(items: VaultItem[], change: ItemChange): VaultItem[] {
  switch (change.kind) {
    case 'save': {
      const { item } = change;
      return items.some((i) => i.id === item.id) ? items.map((i) => (i.id === item.id ? item : i)) : [item, ...items];
    }
    case 'toggleFavorite': {
      const at = change.now.toISOString();
      return items.map((i) => (i.id === change.id ? { ...i, favorite: !i.favorite, updated_at: at } : i));
    }
    case 'delete':
      return items.filter((i) => i.id !== change.id);
  }
}

/**
 * The import's answer with the changes made while it ran applied in order: their saves reached the
 * backend after the import, without its items. The answer itself when it imported nothing or no change
 * was made, so the caller can tell whether the vault needs saving again.
 */
export function mergeImport(result: ImportResult, changes: readonly ItemChange[]): ImportResult {
  if (result.count === 0 || changes.length === 0) return result;
  const items = changes.reduce(applyItemChange, result.vault.items);
  return { ...result, vault: { ...result.vault, items } };
}
