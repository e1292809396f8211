import { describe, expect, it } from 'vitest';
import { login, note, passkey } from '../../test/records';
import {
  countLabel,
  creationDay,
  itemsWithCode,
  passkeyItems,
  passkeyLines,
  searchAuthenticator,
  searchPasskeys,
  shownCode,
} from './tool-views';

describe('shownCode', () => {
  it.each([
    ['123456', '123 456'],
    ['004211', '004 211'],
    ['------', '--- ---'],
    ['', '--- ---'],
    [null, '--- ---'],
    ['12345', '12345'],
    ['12345678', '12345678'],
  ])('%s shows as %s', (code, shown) => {
    expect(shownCode(code)).toBe(shown);
  });
});

describe('countLabel', () => {
  it.each([
    [0, '0 códigos', '0 chaves'],
    [1, '1 código', '1 chave'],
    [2, '2 códigos', '2 chaves'],
    [10, '10 códigos', '10 chaves'],
  ])('%i', (n, codes, keys) => {
    expect(countLabel(n, 'código', 'códigos')).toBe(codes);
    expect(countLabel(n, 'chave', 'chaves')).toBe(keys);
  });
});

describe('items of the views', () => {
  it('lists logins whose secret keeps text after trimming, by payload key', () => {
    const withSecret = login({ totp_secret: 'JBSWY3DP' });
    const padded = login({ totp_secret: ' JBSWY3DP ' });
    const oddCategory = login({ totp_secret: 'JBSWY3DP' }, { category: 'Wifi' });
    const items = [login({ totp_secret: null }), login({ totp_secret: '' }), login({ totp_secret: '   ' }), withSecret, padded, oddCategory, note('x', { category: 'Login' })];
    expect(itemsWithCode(items)).toEqual([withSecret, padded, oddCategory]);
  });

  it('lists passkeys by category', () => {
    const key = passkey({ rp_id: 'github.com' });
    const odd = note('x', { category: 'Passkey' });
    expect(passkeyItems([login(), key, passkey({}, { category: 'SecureNote' }), odd])).toEqual([key, odd]);
  });
});

describe('searches', () => {
  const gmail = login({ username: 'ana@casa.com', url: 'mail.google.com' }, { title: 'Gmail' });
  const github = login({ username: 'dev', url: 'github.com' }, { title: 'GitHub Trabalho' });
  const codes = [gmail, github];

  it.each([
    { query: '', titles: ['Gmail', 'GitHub Trabalho'] },
    { query: '   ', titles: ['Gmail', 'GitHub Trabalho'] },
    { query: 'GMAIL', titles: ['Gmail'] },
    { query: 'ana@', titles: ['Gmail'] },
    { query: 'google', titles: [] },
    { query: ' trabalho', titles: ['GitHub Trabalho'] },
    { query: 'trabalho ', titles: [] },
  ])('authenticator "$query"', ({ query, titles }) => {
    expect(searchAuthenticator(codes, query).map((i) => i.title)).toEqual(titles);
  });

  const keys = [
    passkey({ rp_id: 'github.com', user_name: 'ana-dev' }, { title: 'GitHub' }),
    passkey({ rp_id: 'accounts.google.com', user_name: 'ana@casa.com' }, { title: 'Google' }),
  ];
  it.each([
    { query: '', titles: ['GitHub', 'Google'] },
    { query: 'GOOGLE', titles: ['Google'] },
    { query: 'accounts.', titles: ['Google'] },
    { query: 'ana-dev', titles: ['GitHub'] },
    { query: 'ana', titles: ['GitHub', 'Google'] },
    { query: 'zzz', titles: [] },
  ])('passkeys "$query"', ({ query, titles }) => {
    expect(searchPasskeys(keys, query).map((i) => i.title)).toEqual(titles);
  });
});

describe('passkey cards', () => {
  it.each([
    { item: passkey({ rp_id: 'github.com', user_name: 'ana' }), domain: 'github.com', account: 'ana' },
    { item: passkey({ rp_id: '', user_name: '' }), domain: 'Chave FIDO2', account: 'Conta Vinculada' },
    { item: note('x', { category: 'Passkey' }), domain: 'Chave FIDO2', account: 'Conta Vinculada' },
  ])('domain $domain, account $account', ({ item, domain, account }) => {
    expect(passkeyLines(item)).toEqual({ domain, account });
  });

  it.each([
    { at: '2025-03-09T12:00:00.000Z', shown: '09/03/2025' },
    { at: '', shown: 'Recente' },
    { at: null, shown: 'Recente' },
    { at: 'não é data', shown: 'Recente' },
  ])('created $at shows $shown', ({ at, shown }) => {
    expect(creationDay(at)).toBe(shown);
  });
});
