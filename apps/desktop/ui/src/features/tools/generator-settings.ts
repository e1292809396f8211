// The generator dialog's settings and the requests built from them.
import type { PassphraseOptions, PasswordOptions } from '../../api/types';

export type GeneratorMode = 'random' | 'passphrase';

export type GeneratorSettings = {
  mode: GeneratorMode;
  length: number;
  uppercase: boolean;
  lowercase: boolean;
  numbers: boolean;
  symbols: boolean;
  wordCount: number;
  includeNumber: boolean;
  includeSymbol: boolean;
};

export const LENGTH_RANGE = { min: 10, max: 32 } as const;
export const WORD_RANGE = { min: 3, max: 6 } as const;

export const INITIAL_SETTINGS: GeneratorSettings = {
  mode: 'random',
  length: 18,
  uppercase: true,
  lowercase: true,
  numbers: true,
  symbols: true,
  wordCount: 4,
  includeNumber: true,
  includeSymbol: true,
};

export type GeneratorRequest =
  | { kind: 'random'; options: PasswordOptions }
  | { kind: 'passphrase'; options: PassphraseOptions };

export function generatorRequest(s: GeneratorSettings): GeneratorRequest {
  if (s.mode === 'random') {
    return {
      kind: 'random',
      options: {
        length: s.length,
        uppercase: s.uppercase,
        lowercase: s.lowercase,
        numbers: s.numbers,
        symbols: s.symbols,
        exclude_ambiguous: true,
      },
    };
  }
  return {
    kind: 'passphrase',
    options: {
      word_count: s.wordCount,
      separator: '-',
      capitalize: true,
      include_number: s.includeNumber,
      include_symbol: s.includeSymbol,
    },
  };
}
