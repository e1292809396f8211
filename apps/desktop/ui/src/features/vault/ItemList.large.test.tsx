// The list over a vault of 10,000 items: only the rows near the view are in the document, yet every
// row is reached by scrolling and by keyboard, in vault order.
import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { largeVaultItems, largeVaultTitle } from '../../test/large-vault';
import ItemList from './ItemList';
import * as select from './select';
import type { VaultItem } from './types';

vi.mock('./select', async (original) => {
  const actual = await original<typeof import('./select')>();
  return { ...actual, rowSummary: vi.fn(actual.rowSummary) };
});

const ITEMS = largeVaultItems(10_000);

function renderList(items: VaultItem[], searchQuery = '') {
  const props = {
    searchQuery,
    onSearchChange: vi.fn(),
    onSelectItem: vi.fn(),
    onToggleFavorite: vi.fn(),
    onNewItem: vi.fn(),
    onLockVault: vi.fn(),
    onCopy: vi.fn(),
  };
  const view = render(<ItemList items={items} {...props} />);
  const list = screen.getByRole('list', { name: 'Itens do cofre' });
  const scroller = list.parentElement as HTMLElement;
  // Fresh handler functions, as a shell that rebuilds them on every change would pass.
  const rerender = (next: VaultItem[], query = searchQuery) =>
    view.rerender(<ItemList items={next} {...props} searchQuery={query} onSelectItem={vi.fn()} onCopy={vi.fn()} />);
  return { ...props, list, scroller, rerender };
}

const titles = (list: HTMLElement) => within(list).getAllByRole('listitem').map((row) => row.querySelector('[data-row-title]')?.textContent);

function scrollTo(scroller: HTMLElement, top: number) {
  scroller.scrollTop = top;
  fireEvent.scroll(scroller);
}

describe('ItemList with 10,000 items', () => {
  it('draws the first rows in vault order, each telling its place in the whole list', () => {
    const { list } = renderList(ITEMS);
    const rows = within(list).getAllByRole('listitem');
    expect(rows.length).toBeGreaterThan(5);
    expect(rows.length).toBeLessThan(60);
    expect(titles(list)).toEqual(ITEMS.slice(0, rows.length).map((item) => item.title));
    expect(rows[0]).toHaveAttribute('aria-setsize', '10000');
    expect(rows[0]).toHaveAttribute('aria-posinset', '1');
  });

  it('draws the last rows after scrolling to the end, and the first again back at the top', () => {
    const { list, scroller } = renderList(ITEMS);
    scrollTo(scroller, 10_000 * 74);
    const shown = titles(list);
    expect(shown.at(-1)).toBe(largeVaultTitle(9_999));
    expect(shown).not.toContain(largeVaultTitle(0));
    expect(within(list).getAllByRole('listitem').at(-1)).toHaveAttribute('aria-posinset', '10000');
    scrollTo(scroller, 0);
    expect(titles(list)[0]).toBe(largeVaultTitle(0));
  });

  it('shows the matches from the top after a search made far down the list', () => {
    const { list, scroller, rerender } = renderList(ITEMS);
    scrollTo(scroller, 5_000 * 74);
    const matches = select.filterItems(ITEMS, 'ALL', 'ALL', 'netflix 0');
    expect(matches.length).toBeGreaterThan(100);
    rerender(matches, 'netflix 0');
    expect(scroller.scrollTop).toBe(0);
    expect(titles(list).slice(0, 3)).toEqual(matches.slice(0, 3).map((item) => item.title));
  });

  it('moves the focus by keyboard to rows far down and back, drawing them as it goes', () => {
    const { list } = renderList(ITEMS);
    const focused = () => document.activeElement?.closest('li')?.querySelector('[data-row-title]')?.textContent;
    within(list).getAllByRole('button', { name: largeVaultTitle(0) })[0]?.focus();
    fireEvent.keyDown(document.activeElement as Element, { key: 'End' });
    expect(focused()).toBe(largeVaultTitle(9_999));
    fireEvent.keyDown(document.activeElement as Element, { key: 'ArrowUp' });
    expect(focused()).toBe(largeVaultTitle(9_998));
    fireEvent.keyDown(document.activeElement as Element, { key: 'ArrowDown' });
    fireEvent.keyDown(document.activeElement as Element, { key: 'ArrowDown' });
    expect(focused()).toBe(largeVaultTitle(9_999));
    fireEvent.keyDown(document.activeElement as Element, { key: 'Home' });
    expect(focused()).toBe(largeVaultTitle(0));
    fireEvent.keyDown(document.activeElement as Element, { key: 'PageDown' });
    expect(focused()).toMatch(/ 000(0[1-9]|[1-9]\d)$/);
  });

  it('redraws only the starred row when one item changes', () => {
    const { rerender } = renderList(ITEMS);
    const summaries = vi.mocked(select.rowSummary);
    summaries.mockClear();
    const starred = { ...(ITEMS[2] as VaultItem), favorite: true };
    rerender(ITEMS.map((item, index) => (index === 2 ? starred : item)));
    expect(summaries.mock.calls.map(([item]) => item)).toEqual([starred]);
  });
});
