import { cryptoRandomWords, randomBelow, type RandomWords } from '../lib/random';

type UuidSource = { randomUUID?: () => string };

/** A version 4 UUID, lower-case and hyphenated: the browser's own where it has one. */
export function newUuid(
  source: UuidSource | undefined = globalThis.crypto,
  random: RandomWords = cryptoRandomWords,
): string {
  if (source && typeof source.randomUUID === 'function') return source.randomUUID().toLowerCase();
  const hex = '0123456789abcdef';
  return 'xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx'.replace(/[xy]/g, (c) =>
    c === 'x' ? hex.charAt(randomBelow(16, random)) : '89ab'.charAt(randomBelow(4, random)),
  );
}
