import { describe, expect, it } from 'vitest';
import { login, note, wifi } from '../../test/records';
import { brazilianCount, healthReport, protectionScore, verdictFor } from './health';

const LONG = 'senha-longa-12';
const logins = (passwords: string[]) => passwords.map((password, i) => login({ password }, { title: `L${i}` }));

describe('healthReport', () => {
  it.each([
    { name: 'no logins at all', items: [note('x'), wifi({ password: '1' })], score: 100, verdict: 'Excelente!', short: 0, repeated: 0 },
    { name: 'one 9-character password', items: logins(['123456789']), score: 85, verdict: 'Excelente!', short: 1, repeated: 0 },
    { name: 'one 10-character password', items: logins(['1234567890']), score: 100, verdict: 'Excelente!', short: 0, repeated: 0 },
    { name: 'two short logins', items: logins(['a1', 'b2']), score: 70, verdict: 'Bom, mas pode melhorar', short: 2, repeated: 0 },
    { name: 'five short logins', items: logins(['a', 'b', 'c', 'd', 'e']), score: 25, verdict: 'Atenção necessária', short: 5, repeated: 0 },
    { name: 'six short logins', items: logins(['a', 'b', 'c', 'd', 'e', 'f']), score: 25, verdict: 'Atenção necessária', short: 6, repeated: 0 },
    { name: 'seven short logins', items: logins(['a', 'b', 'c', 'd', 'e', 'f', 'g']), score: 25, verdict: 'Atenção necessária', short: 7, repeated: 0 },
    { name: 'two logins sharing a 12-character password', items: logins([LONG, LONG]), score: 80, verdict: 'Bom, mas pode melhorar', short: 0, repeated: 2 },
    { name: 'three logins sharing a password', items: logins([LONG, LONG, LONG, 'outra-senha-boa']), score: 70, verdict: 'Bom, mas pode melhorar', short: 0, repeated: 3 },
    { name: 'a short shared password', items: logins(['abc', 'abc']), score: 50, verdict: 'Atenção necessária', short: 2, repeated: 2 },
    { name: 'an empty password', items: logins(['']), score: 85, verdict: 'Excelente!', short: 1, repeated: 0 },
    { name: 'two empty passwords', items: logins(['', '']), score: 70, verdict: 'Bom, mas pode melhorar', short: 2, repeated: 0 },
    { name: 'passwords differing by case and blanks', items: logins([LONG, LONG.toUpperCase(), ` ${LONG}`]), score: 100, verdict: 'Excelente!', short: 0, repeated: 0 },
  ])('$name: $score% $verdict', ({ items, score, verdict, short, repeated }) => {
    const report = healthReport(items);
    expect(report.score).toBe(score);
    expect(report.verdict).toBe(verdict);
    expect(report.short).toHaveLength(short);
    expect(report.repeated).toHaveLength(repeated);
  });

  it('lists every login sharing a password, in vault order', () => {
    const [a, b, c] = [login({ password: LONG }, { title: 'A' }), login({ password: 'x-unica-123' }, { title: 'B' }), login({ password: LONG }, { title: 'C' })];
    expect(healthReport([a, b, c]).repeated.map((i) => i.title)).toEqual(['A', 'C']);
  });

  it('tells a login by its payload key, not by its category', () => {
    const oddCategory = login({ password: 'curta' }, { category: 'SecureNote' });
    const oddPayload = note('curta', { category: 'Login' });
    expect(healthReport([oddCategory, oddPayload]).short).toEqual([oddCategory]);
  });

  it.each([
    { secret: null, lacking: true },
    { secret: '', lacking: true },
    { secret: '   ', lacking: false },
    { secret: 'JBSWY3DPEHPK3PXP', lacking: false },
  ])('a secret of $secret lacks a second factor: $lacking', ({ secret, lacking }) => {
    const item = login({ password: LONG, totp_secret: secret });
    expect(healthReport([item]).withoutSecondFactor).toEqual(lacking ? [item] : []);
  });

  it('survives a login record without a password', () => {
    const broken = login({ password: undefined as unknown as string });
    expect(healthReport([broken, broken]).short).toHaveLength(2);
    expect(healthReport([broken, broken]).repeated).toHaveLength(0);
  });
});

describe('protectionScore and verdictFor', () => {
  it.each([
    [0, 9, 9, 100],
    [1, 0, 0, 100],
    [3, 1, 2, 65],
    [8, 8, 0, 25],
  ])('%i logins, %i short, %i repeated give %i', (loginCount, short, repeated, score) => {
    expect(protectionScore(loginCount, short, repeated)).toBe(score);
  });

  it.each([
    [100, 'Excelente!'],
    [85, 'Excelente!'],
    [84, 'Bom, mas pode melhorar'],
    [60, 'Bom, mas pode melhorar'],
    [59, 'Atenção necessária'],
    [25, 'Atenção necessária'],
  ])('%i reads %s', (score, verdict) => {
    expect(verdictFor(score)).toBe(verdict);
  });
});

describe('brazilianCount', () => {
  it.each([
    [0, '0'],
    [7, '7'],
    [999, '999'],
    [1000, '1.000'],
    [52256179, '52.256.179'],
    [3861493, '3.861.493'],
  ])('%i reads %s', (n, text) => {
    expect(brazilianCount(n)).toBe(text);
  });
});
