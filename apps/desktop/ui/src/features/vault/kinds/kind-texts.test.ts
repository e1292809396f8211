import { describe, expect, it } from 'vitest';
import { oneLineAddress } from './address';
import { linkTarget } from './login';
import { address } from '../../../test/records';
import type { AddressPayload } from '../types';

describe('linkTarget', () => {
  it.each([
    ['exemplo.com', 'https://exemplo.com'],
    ['www.exemplo.com/a?b', 'https://www.exemplo.com/a?b'],
    ['http://exemplo.com', 'http://exemplo.com'],
    ['https://exemplo.com', 'https://exemplo.com'],
    ['HTTPS://EXEMPLO.COM', 'HTTPS://EXEMPLO.COM'],
    ['Http://x', 'Http://x'],
    ['javascript:alert(1)', 'https://javascript:alert(1)'],
    ['ftp://x', 'https://ftp://x'],
  ])('%s opens %s', (url, target) => {
    expect(linkTarget(url)).toBe(target);
  });
});

describe('oneLineAddress', () => {
  const base = { street: 'Rua A', number: '12', neighborhood: 'Centro', city: 'Curitiba', state: 'PR', zip_code: '80000-000' };
  const payload = (extra: Partial<AddressPayload>) =>
    (address({ ...base, ...extra }).data as { Address: AddressPayload }).Address;
  it.each([
    { complement: 'Apto 4', expected: 'Rua A, 12 - Apto 4, Centro, Curitiba - PR, CEP: 80000-000' },
    { complement: '', expected: 'Rua A, 12, Centro, Curitiba - PR, CEP: 80000-000' },
    { complement: null, expected: 'Rua A, 12, Centro, Curitiba - PR, CEP: 80000-000' },
  ])('with complement $complement', ({ complement, expected }) => {
    expect(oneLineAddress(payload({ complement }))).toBe(expected);
  });
});
