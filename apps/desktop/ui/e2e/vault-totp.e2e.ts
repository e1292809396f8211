import { describe, expect, it } from 'vitest';
import { totpAt } from './vault-totp';

// The reference itself, against the RFC 6238 SHA-1 vectors (last six digits).
describe('reference TOTP', () => {
  const secret = 'GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ'; // "12345678901234567890"
  it.each([
    [59, '287082'],
    [1111111109, '081804'],
    [1111111111, '050471'],
    [1234567890, '005924'],
    [2000000000, '279037'],
    [20000000000, '353130'],
  ])('at %i gives %s', (time, code) => {
    expect(totpAt(secret, time)).toBe(code);
  });
});
