import { useEffect, useMemo } from 'react';
import { filterItems, itemCounts, prepareSearch } from './select';
import type { FolderFilter, ItemCounts, Vault, VaultItem, View } from './types';

export type VaultSelections = { filteredItems: VaultItem[]; counts: ItemCounts };

/** The list's items and the counts, recomputed only when what they depend on changes. */
export function useVaultSelections(
  vault: Vault | null,
  view: View,
  folder: FolderFilter,
  query: string,
): VaultSelections {
  const items = vault?.items;
  const counts = useMemo(() => itemCounts(items), [items]);
  const filteredItems = useMemo(() => filterItems(items ?? [], view, folder, query), [items, view, folder, query]);
  // The first keystroke of a search over a large vault then finds the items' text ready.
  useEffect(() => (items ? prepareSearch(items) : undefined), [items]);
  return { filteredItems, counts };
}
