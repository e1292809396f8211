import { describe, expect, it } from 'vitest';
import {
  filterItems,
  healthIssueCount,
  itemCounts,
  payloadOf,
  rowCopyValue,
  rowSummary,
} from './select';
import { address, card, document, login, makeItem, note, passkey, secureFile, wifi } from '../../test/records';
import type { FolderFilter, VaultItem, View } from './types';

describe('filterItems', () => {
  const gmail = login(
    { username: 'ana@gmail.com', url: 'https://mail.google.com', password: 'segredo-gmail' },
    { title: 'E-mail pessoal', folder: 'Personal', favorite: true },
  );
  const bank = login(
    { username: 'ana', url: 'https://banco.example', password: 'senhabanco', totp_secret: 'JBSWY3DP' },
    { title: 'Banco Itaú', folder: 'Finance', notes: 'Agência Centro' },
  );
  const home = wifi({ ssid: 'Casa-5G', password: 'wifi-pass' }, { title: 'Rede de casa', folder: 'Family' });
  const visa = card(
    { cardholder_name: 'ANA SOUZA', card_number: '4111 1111 1111 1234', cvv: '999' },
    { title: 'Visa', folder: 'Finance', favorite: true },
  );
  const flat = address(
    { recipient_name: 'Ana Souza', street: 'Rua das Acácias', city: 'Curitiba', zip_code: '80000-000' },
    { title: 'Apartamento', folder: 'Work' },
  );
  const key = passkey({ rp_id: 'github.com', user_name: 'ana-dev' }, { title: 'GitHub', folder: 'Work' });
  const memo = note('Código do alarme: 4321', { title: 'Alarme', folder: 'Family' });
  const cpf = document({ doc_type: 'CPF', number: '123.456.789-00', full_name: 'Ana Souza' }, { title: 'CPF' });
  const club = login({ username: 'socio' }, { title: 'Clube', folder: { Custom: 'Clube' }, favorite: true });
  // Category and payload disagree: the search follows the payload.
  const odd = makeItem({ Wifi: { ssid: 'Escritorio', password: '', security: '', hidden: false } }, {
    title: 'Estranho',
    category: 'Login',
  });
  const items: VaultItem[] = [gmail, bank, home, visa, flat, key, memo, cpf, club, odd];

  type Row = { name: string; view: View; folder: FolderFilter; query: string; expected: VaultItem[] };
  const rows: Row[] = [
    { name: 'ALL lists everything in vault order', view: 'ALL', folder: 'ALL', query: '', expected: items },
    { name: 'favourites', view: 'FAVORITES', folder: 'ALL', query: '', expected: [gmail, visa, club] },
    { name: 'favourites in a folder', view: 'FAVORITES', folder: 'Finance', query: '', expected: [visa] },
    { name: 'category by its field, not by the payload', view: 'Login', folder: 'ALL', query: '', expected: [gmail, bank, club, odd] },
    { name: 'category and folder', view: 'Login', folder: 'Finance', query: '', expected: [bank] },
    { name: 'a category with no entry of its own', view: 'PersonalDocument', folder: 'ALL', query: '', expected: [cpf] },
    { name: 'custom folder only under ALL', view: 'ALL', folder: 'Personal', query: '', expected: [gmail] },
    { name: 'HOME passes everything', view: 'HOME', folder: 'Work', query: '', expected: [flat, key] },
    { name: 'blanks only match everything', view: 'ALL', folder: 'Family', query: '   ', expected: [home, memo, cpf, odd] },
    { name: 'capitals find lower case', view: 'ALL', folder: 'ALL', query: 'GMAIL', expected: [gmail] },
    { name: 'accents are compared as they are', view: 'ALL', folder: 'ALL', query: 'itau', expected: [] },
    { name: 'accented search finds the title', view: 'ALL', folder: 'ALL', query: 'itaú', expected: [bank] },
    { name: 'notes are searched', view: 'ALL', folder: 'ALL', query: 'agência', expected: [bank] },
    { name: 'login url is searched', view: 'ALL', folder: 'ALL', query: 'banco.example', expected: [bank] },
    { name: 'wifi ssid', view: 'ALL', folder: 'ALL', query: 'casa-5g', expected: [home] },
    { name: 'cardholder', view: 'ALL', folder: 'ALL', query: 'ana souza', expected: [visa, flat] },
    { name: 'address street and city', view: 'ALL', folder: 'ALL', query: 'curitiba', expected: [flat] },
    { name: 'passkey relying party and user', view: 'ALL', folder: 'ALL', query: 'ana-dev', expected: [key] },
    { name: 'note content', view: 'ALL', folder: 'ALL', query: 'alarme: 43', expected: [memo] },
    { name: 'payload kind decides the fields', view: 'ALL', folder: 'ALL', query: 'escritorio', expected: [odd] },
    { name: 'a leading blank must be matched', view: 'ALL', folder: 'ALL', query: ' pessoal', expected: [gmail] },
    { name: 'a leading blank does not match a word start', view: 'ALL', folder: 'ALL', query: ' mail', expected: [] },
    { name: 'passwords are never searched', view: 'ALL', folder: 'ALL', query: 'segredo-gmail', expected: [] },
    { name: 'wifi passwords are never searched', view: 'ALL', folder: 'ALL', query: 'wifi-pass', expected: [] },
    { name: 'card numbers are never searched', view: 'ALL', folder: 'ALL', query: '1234', expected: [] },
    { name: 'CVVs are never searched', view: 'ALL', folder: 'ALL', query: '999', expected: [] },
    { name: 'TOTP secrets are never searched', view: 'ALL', folder: 'ALL', query: 'jbswy', expected: [] },
    { name: 'document numbers are never searched', view: 'ALL', folder: 'ALL', query: '789-00', expected: [] },
    { name: 'search within view and folder', view: 'Login', folder: 'Personal', query: 'ana', expected: [gmail] },
  ];

  it.each(rows)('$name', ({ view, folder, query, expected }) => {
    expect(filterItems(items, view, folder, query).map((i) => i.title)).toEqual(expected.map((i) => i.title));
  });

  it('does not search tags', () => {
    const tagged = login({}, { title: 'x', tags: ['Kaspersky'] });
    expect(filterItems([tagged], 'ALL', 'ALL', 'kaspersky')).toEqual([]);
  });
});

describe('healthIssueCount', () => {
  const pw = (password: string) => login({ password });
  it.each([
    { name: 'empty vault', items: [], expected: 0 },
    { name: 'one long unique password', items: [pw('abcdefghijkl')], expected: 0 },
    { name: 'a 9-character password is short', items: [pw('abcdefghi')], expected: 1 },
    { name: 'a 10-character password is not', items: [pw('abcdefghij')], expected: 0 },
    { name: 'two sharing a short password', items: [pw('abc'), pw('abc')], expected: 3 },
    { name: 'two sharing a long password', items: [pw('abcdefghijkl'), pw('abcdefghijkl')], expected: 1 },
    { name: 'three sharing a long password', items: [pw('abcdefghijkl'), pw('abcdefghijkl'), pw('abcdefghijkl')], expected: 2 },
    { name: 'two shared long and one short', items: [pw('abcdefghijkl'), pw('abcdefghijkl'), pw('abcdef')], expected: 2 },
    { name: 'empty passwords count neither way', items: [pw(''), pw(''), pw('')], expected: 0 },
    { name: 'equality is case-sensitive', items: [pw('Abcdefghijkl'), pw('abcdefghijkl')], expected: 0 },
    { name: 'length in UTF-16 units', items: [pw('😀😀😀😀😀')], expected: 0 },
    {
      name: 'passwords of other kinds are not looked at',
      items: [wifi({ password: 'abc' }), wifi({ password: 'abc' }), card({ cvv: '1' })],
      expected: 0,
    },
    {
      name: 'the payload decides, not the category',
      items: [makeItem({ Login: { username: '', password: 'abc', url: '', totp_secret: null } }, { category: 'Wifi' })],
      expected: 1,
    },
  ])('$name', ({ items, expected }) => {
    expect(healthIssueCount(items)).toBe(expected);
  });
});

describe('itemCounts', () => {
  it('is all zeros without a vault', () => {
    expect(Object.values(itemCounts(null)).every((n) => n === 0)).toBe(true);
  });

  it('counts categories, favourites, TOTP secrets and health issues', () => {
    const items = [
      login({ password: 'abc', totp_secret: 'JBSWY3DPEHPK3PXP' }, { favorite: true }),
      login({ password: 'abc', totp_secret: '   ' }),
      login({ password: 'long-enough-1', totp_secret: null }),
      wifi(),
      card({}, { favorite: true }),
      card(),
      document(),
      note(),
      address(),
      passkey(),
      secureFile(),
      // A TOTP secret counts by payload, whatever the category says.
      makeItem({ Login: { username: '', password: '', url: '', totp_secret: 'X' } }, { category: 'SecureNote' }),
    ];
    expect(itemCounts(items)).toEqual({
      total: 12,
      favorites: 2,
      logins: 3,
      wifis: 1,
      cards: 2,
      docs: 1,
      notes: 2,
      addresses: 1,
      passkeys: 1,
      totps: 2,
      healthIssues: 3,
    });
  });
});

describe('row summary and copy value', () => {
  it.each([
    { name: 'login username', item: login({ username: 'ana', url: 'x.com', password: 'p' }), summary: 'ana', copy: 'p' },
    { name: 'login url when no username', item: login({ url: 'x.com', password: 'p' }), summary: 'x.com', copy: 'p' },
    { name: 'login with neither', item: login(), summary: 'Login', copy: '' },
    { name: 'wifi', item: wifi({ ssid: 'Casa', password: ' w ' }), summary: 'SSID: Casa', copy: ' w ' },
    {
      name: 'card in groups',
      item: card({ card_number: '4111 1111 1111 1234' }),
      summary: '\u2022\u2022\u2022\u2022 1234',
      copy: '4111 1111 1111 1234',
    },
    { name: 'card with blanks inside the last four', item: card({ card_number: '12 3\t4' }), summary: '\u2022\u2022\u2022\u2022 1234', copy: '12 3\t4' },
    { name: 'card of three digits', item: card({ card_number: '123' }), summary: 'Cartão', copy: '123' },
    {
      name: 'address',
      item: address({ street: 'Rua A', number: '12', city: 'Curitiba', zip_code: '80000-000' }),
      summary: 'Rua A - Curitiba',
      copy: 'Rua A, 12 - CEP: 80000-000',
    },
    { name: 'empty address', item: address(), summary: ' - ', copy: ',  - CEP: ' },
    { name: 'passkey', item: passkey({ user_name: 'ana', rp_id: 'github.com' }), summary: 'ana (github.com)', copy: 'ana' },
    { name: 'document', item: document({ doc_type: 'RG', number: '12.345' }), summary: 'RG: 12.345', copy: '12.345' },
    { name: 'note', item: note('linha 1\nlinha 2'), summary: 'Nota Segura', copy: 'linha 1\nlinha 2' },
    { name: 'secure file', item: secureFile(), summary: '', copy: '' },
    {
      name: 'payload kind wins over category',
      item: makeItem({ SecureNote: { content: 'c' } }, { category: 'Login' }),
      summary: 'Nota Segura',
      copy: 'c',
    },
  ])('$name', ({ item, summary, copy }) => {
    expect(rowSummary(item)).toBe(summary);
    expect(rowCopyValue(item)).toBe(copy);
  });

  it('gives nothing for an unknown payload key', () => {
    const odd = { ...login(), data: { Unknown: {} } } as unknown as VaultItem;
    expect(payloadOf(odd)).toBeNull();
    expect([rowSummary(odd), rowCopyValue(odd)]).toEqual(['', '']);
  });
});
