import { describe, expect, it } from 'vitest';
import type { ImportResult, VaultItem } from '../api/types';
import { loginItem, sampleVault } from '../test/records';
import { applyItemChange, mergeImport, type ItemChange } from './item-changes';

const a = loginItem('a', 'Alfa');
const b = loginItem('b', 'Beta');
const n = loginItem('n', 'Novo');
const now = new Date('2026-03-04T05:06:07.089Z');
const shown = (items: VaultItem[]) => items.map((i) => `${i.id}:${i.title}${i.favorite ? '*' : ''}`);

describe('applyItemChange', () => {
  it.each<{ name: string; items: VaultItem[]; change: ItemChange; expected: string[] }>([
    { name: 'saving a new item puts it first', items: [a, b], change: { kind: 'save', item: n }, expected: ['n:Novo', 'a:Alfa', 'b:Beta'] },
    { name: 'saving an edited item keeps its place', items: [a, b], change: { kind: 'save', item: { ...a, title: 'A2' } }, expected: ['a:A2', 'b:Beta'] },
    { name: 'saving into an empty vault', items: [], change: { kind: 'save', item: a }, expected: ['a:Alfa'] },
    { name: 'a favourite mark is set', items: [a, b], change: { kind: 'toggleFavorite', id: 'b', now }, expected: ['a:Alfa', 'b:Beta*'] },
    { name: 'a favourite mark is taken off', items: [{ ...a, favorite: true }], change: { kind: 'toggleFavorite', id: 'a', now }, expected: ['a:Alfa'] },
    { name: 'a favourite mark for a missing id changes nothing', items: [a], change: { kind: 'toggleFavorite', id: 'x', now }, expected: ['a:Alfa'] },
    { name: 'delete removes every item with the id', items: [a, b, { ...a, title: 'A2' }], change: { kind: 'delete', id: 'a' }, expected: ['b:Beta'] },
    { name: 'delete of a missing id changes nothing', items: [a, b], change: { kind: 'delete', id: 'x' }, expected: ['a:Alfa', 'b:Beta'] },
  ])('$name', ({ items, change, expected }) => {
    const before = shown(items);
    expect(shown(applyItemChange(items, change))).toEqual(expected);
    expect(shown(items)).toEqual(before);
  });

  it('stamps the favourite with the instant passed in and leaves the other items as they were', () => {
    const [first, second] = applyItemChange([a, b], { kind: 'toggleFavorite', id: 'b', now });
    expect(second?.updated_at).toBe('2026-03-04T05:06:07.089Z');
    expect(first).toBe(a);
  });
});

describe('mergeImport', () => {
  const imported: ImportResult = { count: 1, vault: sampleVault([a, b, n]) };
  const nothing: ImportResult = { count: 0, vault: sampleVault([a, b]) };

  it.each<{ name: string; result: ImportResult; changes: ItemChange[]; expected: string[] | 'unchanged' }>([
    { name: 'no change made while it ran', result: imported, changes: [], expected: 'unchanged' },
    { name: 'an import that brought nothing', result: nothing, changes: [{ kind: 'delete', id: 'a' }], expected: 'unchanged' },
    { name: 'a new item saved meanwhile goes first', result: imported, changes: [{ kind: 'save', item: loginItem('c', 'Gama') }], expected: ['c:Gama', 'a:Alfa', 'b:Beta', 'n:Novo'] },
    { name: 'an edit meanwhile stays in place', result: imported, changes: [{ kind: 'save', item: { ...b, title: 'B2' } }], expected: ['a:Alfa', 'b:B2', 'n:Novo'] },
    { name: 'a favourite meanwhile', result: imported, changes: [{ kind: 'toggleFavorite', id: 'a', now }], expected: ['a:Alfa*', 'b:Beta', 'n:Novo'] },
    { name: 'a delete meanwhile', result: imported, changes: [{ kind: 'delete', id: 'b' }], expected: ['a:Alfa', 'n:Novo'] },
    {
      name: 'several changes in the order they were made',
      result: imported,
      changes: [
        { kind: 'save', item: loginItem('c', 'Gama') },
        { kind: 'toggleFavorite', id: 'c', now },
        { kind: 'delete', id: 'a' },
        { kind: 'save', item: { ...loginItem('c', 'Gama 2'), favorite: true } },
      ],
      expected: ['c:Gama 2*', 'b:Beta', 'n:Novo'],
    },
    { name: 'a change to an item the import does not hold', result: { count: 1, vault: sampleVault([n]) }, changes: [{ kind: 'toggleFavorite', id: 'a', now }], expected: ['n:Novo'] },
  ])('$name', ({ result, changes, expected }) => {
    const merged = mergeImport(result, changes);
    if (expected === 'unchanged') {
      expect(merged).toBe(result);
      return;
    }
    expect(merged).not.toBe(result);
    expect(shown(merged.vault.items)).toEqual(expected);
    expect({ ...merged.vault, items: [] }).toEqual({ ...result.vault, items: [] });
    expect(merged.count).toBe(result.count);
  });
});
