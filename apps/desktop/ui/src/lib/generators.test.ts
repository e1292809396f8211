import { describe, expect, it } from 'vitest';
import { generatePassphrase, generatePassword, PASSPHRASE_WORDS } from './generators';
import { randomBelow, type RandomWords } from './random';
import { newUuid } from '../api/uuid';

const scripted = (...words: number[]): RandomWords => {
  let i = 0;
  return (count) => Uint32Array.from({ length: count }, () => words[i++ % words.length] ?? 0);
};
const none = { uppercase: false, lowercase: false, numbers: false, symbols: false, exclude_ambiguous: false };

describe('page password generator', () => {
  it.each([
    { name: 'no class gives small letters', options: { ...none, length: 3 }, words: [0, 25, 26], expected: 'aza' },
    { name: 'unambiguous digits only', options: { ...none, length: 8, numbers: true, exclude_ambiguous: true }, words: [0, 1, 2, 3, 4, 5, 6, 7], expected: '23456789' },
    { name: 'unambiguous small letters skip l', options: { ...none, length: 2, lowercase: true, exclude_ambiguous: true }, words: [10, 11], expected: 'km' },
    { name: 'pool order is small, capitals, digits, symbols', options: { length: 4, uppercase: true, lowercase: true, numbers: true, symbols: true, exclude_ambiguous: false }, words: [0, 26, 52, 71], expected: 'aA0=' },
  ])('$name', ({ options, words, expected }) => {
    expect(generatePassword(options, scripted(...words))).toBe(expected);
  });

  it('draws from the whole pool for real random numbers', () => {
    const out = generatePassword({ ...none, length: 400, numbers: true, exclude_ambiguous: true }, (n) =>
      crypto.getRandomValues(new Uint32Array(n)),
    );
    expect(out).toMatch(/^[2-9]{400}$/);
  });
});

describe('page passphrase generator', () => {
  it('gives lower-case words, the separator, a number from 10 to 98 and a symbol', () => {
    // Words 0..3, then number draw 88 → 98, then symbol draw 6 → "*".
    const out = generatePassphrase(
      { word_count: 4, separator: '-', capitalize: false, include_number: true, include_symbol: true },
      scripted(0, 1, 2, 34, 88, 6),
    );
    expect(out).toBe('amigo-azul-arvore-viagem-98*');
  });

  it.each([{ seed: 1 }, { seed: 2 }, { seed: 3 }])('keeps its shape for real random numbers ($seed)', () => {
    const lower = PASSPHRASE_WORDS.map((w) => w.toLowerCase()).join('|');
    const out = generatePassphrase(
      { word_count: 4, separator: '-', capitalize: false, include_number: true, include_symbol: true },
      (n) => crypto.getRandomValues(new Uint32Array(n)),
    );
    expect(out).toMatch(new RegExp(`^(${lower})(-(${lower})){3}-([1-8][0-9]|9[0-8])[!@#$%&*]$`));
  });

  it('keeps capitals and an empty separator', () => {
    expect(generatePassphrase({ word_count: 2, separator: '', capitalize: true, include_number: false, include_symbol: false }, scripted(6, 30))).toBe('CasaSol');
  });
});

describe('randomBelow', () => {
  it('throws away draws past the last whole multiple, so no value is favoured', () => {
    // 2^32 % 10 = 6: the six highest words would bias 0..5 and are drawn again.
    expect(randomBelow(10, scripted(2 ** 32 - 1, 2 ** 32 - 6, 2 ** 32 - 7))).toBe(9);
  });
});

describe('newUuid', () => {
  it('uses the browser function where there is one', () => {
    expect(newUuid({ randomUUID: () => 'ABCDEF01-0000-4000-8000-000000000000' })).toBe('abcdef01-0000-4000-8000-000000000000');
  });

  it('builds a version 4 UUID without it', () => {
    expect(newUuid({}, scripted(0xa, 0xb, 3))).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(newUuid({}, scripted(1))).toBe('11111111-1111-4111-9111-111111111111');
  });
});
