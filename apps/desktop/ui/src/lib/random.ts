// Random numbers from the browser's cryptographic generator, injectable so tests can script them.

/** Fills and returns `count` unsigned 32-bit numbers. */
export type RandomWords = (count: number) => Uint32Array;

export const cryptoRandomWords: RandomWords = (count) =>
  crypto.getRandomValues(new Uint32Array(count));

const RANGE = 2 ** 32;

/** A uniform draw in [0, n): draws past the last whole multiple of n are thrown away, so no value
 *  is favoured the way a plain modulo would favour the low ones. */
export function randomBelow(n: number, random: RandomWords): number {
  const limit = RANGE - (RANGE % n);
  for (;;) {
    const word = random(1)[0] ?? 0;
    if (word < limit) return word % n;
  }
}
