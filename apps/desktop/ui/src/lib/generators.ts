// The page's own password and passphrase generators: the preview's answer, and the shell's fallback
// when its generator command fails.
import type { PassphraseOptions, PasswordOptions } from '../api/types';
import { randomBelow, type RandomWords } from './random';

const LOWER = 'abcdefghijklmnopqrstuvwxyz';
const LOWER_UNAMBIGUOUS = 'abcdefghijkmnopqrstuvwxyz';
const UPPER = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';
const UPPER_UNAMBIGUOUS = 'ABCDEFGHJKLMNPQRSTUVWXYZ';
const DIGITS = '0123456789';
const DIGITS_UNAMBIGUOUS = '23456789';
const PASSWORD_SYMBOLS = '!@#$%&*+-=';
const PASSPHRASE_SYMBOLS = '!@#$%&*';

export const PASSPHRASE_WORDS = [
  'Amigo', 'Azul', 'Arvore', 'Barco', 'Brisa', 'Cafe', 'Casa', 'Ceu', 'Campo', 'Estrela', 'Espelho',
  'Fogo', 'Floresta', 'Flor', 'Gato', 'Girassol', 'Ilha', 'Jardim', 'Lua', 'Livro', 'Luz', 'Musica',
  'Mar', 'Nuvem', 'Noite', 'Oceano', 'Praia', 'Primavera', 'Rio', 'Rosa', 'Sol', 'Sonho', 'Terra',
  'Vento', 'Viagem',
] as const;

function passwordPool(o: PasswordOptions): string {
  let pool = '';
  if (o.lowercase) pool += o.exclude_ambiguous ? LOWER_UNAMBIGUOUS : LOWER;
  if (o.uppercase) pool += o.exclude_ambiguous ? UPPER_UNAMBIGUOUS : UPPER;
  if (o.numbers) pool += o.exclude_ambiguous ? DIGITS_UNAMBIGUOUS : DIGITS;
  if (o.symbols) pool += PASSWORD_SYMBOLS;
  return pool === '' ? LOWER : pool;
}

function pick(text: string, random: RandomWords): string {
  return text.charAt(randomBelow(text.length, random));
}

/** `length` characters from the chosen classes; no class is guaranteed to occur. */
export function generatePassword(options: PasswordOptions, random: RandomWords): string {
  const pool = passwordPool(options);
  let out = '';
  for (let i = 0; i < options.length; i += 1) out += pick(pool, random);
  return out;
}

/** Words from the list joined by the separator, then optionally a number 10–98 and a symbol. */
export function generatePassphrase(options: PassphraseOptions, random: RandomWords): string {
  const words: string[] = [];
  for (let i = 0; i < options.word_count; i += 1) {
    const word = PASSPHRASE_WORDS[randomBelow(PASSPHRASE_WORDS.length, random)] ?? '';
    words.push(options.capitalize ? word : word.toLowerCase());
  }
  let out = words.join(options.separator);
  if (options.include_number) out += options.separator + String(10 + randomBelow(89, random));
  if (options.include_symbol) out += pick(PASSPHRASE_SYMBOLS, random);
  return out;
}
