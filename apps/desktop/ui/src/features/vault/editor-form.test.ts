import { describe, expect, it } from 'vitest';
import { buildItem, initialForm, isPayloadLocked, type EditorForm } from './editor-form';
import { DEFAULT_RP_ID } from './kinds/passkey';
import { address, card, document, login, makeItem, note, passkey, secureFile, wifi } from '../../test/records';
import type { ItemData, VaultItem } from './types';

const NOW = new Date('2025-03-04T05:06:07.089Z');
const ids = () => {
  let n = 0;
  return () => `new-id-${++n}`;
};

function newForm(change: (f: EditorForm) => void, kind: EditorForm['kind'] = 'Login'): EditorForm {
  const form = initialForm(null, kind);
  form.title = '  Meu item  ';
  change(form);
  return form;
}

describe('buildItem for a new item', () => {
  it.each<{ name: string; kind: EditorForm['kind']; change: (f: EditorForm) => void; data: ItemData }>([
    {
      name: 'login: password kept as typed, blank TOTP secret is null',
      kind: 'Login',
      change: (f) => Object.assign(f.login, { url: ' a.com ', username: ' ana ', password: ' p w ', totp: '   ' }),
      data: { Login: { username: 'ana', password: ' p w ', url: 'a.com', totp_secret: null } },
    },
    {
      name: 'login: TOTP secret trimmed',
      kind: 'Login',
      change: (f) => (f.login.totp = ' JBSWY3DP '),
      data: { Login: { username: '', password: '', url: '', totp_secret: 'JBSWY3DP' } },
    },
    {
      name: 'wifi: empty SSID takes the title, WPA3, not hidden',
      kind: 'Wifi',
      change: (f) => (f.wifi.password = ' x '),
      data: { Wifi: { ssid: 'Meu item', password: ' x ', security: 'WPA3', hidden: false } },
    },
    {
      name: 'card: number without blanks, month and year defaults, family brand, no PIN',
      kind: 'CreditCard',
      change: (f) => Object.assign(f.card, { cardholder: ' ANA ', number: '4111 1111\t1111 1234', cvv: ' 12 ' }),
      data: {
        CreditCard: {
          cardholder_name: 'ANA',
          card_number: '4111111111111234',
          expiration_month: '12',
          expiration_year: '2028',
          cvv: '12',
          brand: 'Cartão Familiar',
          pin: null,
        },
      },
    },
    {
      name: 'card: month and year as typed',
      kind: 'CreditCard',
      change: (f) => Object.assign(f.card, { month: ' 1', year: '3 ' }),
      data: {
        CreditCard: {
          cardholder_name: '',
          card_number: '',
          expiration_month: ' 1',
          expiration_year: '3 ',
          cvv: '',
          brand: 'Cartão Familiar',
          pin: null,
        },
      },
    },
    ...[
      { typed: '2029', stored: '2029' },
      { typed: '29', stored: '2029' },
      { typed: ' 07 ', stored: '2007' },
      { typed: '202', stored: '202' },
    ].map(({ typed, stored }) => ({
      name: `card: year "${typed}" stored as "${stored}"`,
      kind: 'CreditCard' as const,
      change: (f: EditorForm) => (f.card.year = typed),
      data: {
        CreditCard: { cardholder_name: '', card_number: '', expiration_month: '12', expiration_year: stored, cvv: '', brand: 'Cartão Familiar', pin: null },
      },
    })),
    {
      name: 'address: recipient from title, Brasil, null complement and phone',
      kind: 'Address',
      change: (f) => Object.assign(f.address, { street: ' Rua A ', complement: '  ', country: ' ', phone: '' }),
      data: {
        Address: {
          recipient_name: 'Meu item',
          street: 'Rua A',
          number: '',
          complement: null,
          neighborhood: '',
          city: '',
          state: '',
          zip_code: '',
          country: 'Brasil',
          phone: null,
        },
      },
    },
    {
      name: 'address: every field trimmed',
      kind: 'Address',
      change: (f) =>
        Object.assign(f.address, {
          recipient: ' Ana ',
          number: ' 12 ',
          complement: ' Apto 1 ',
          neighborhood: ' Centro ',
          zip: ' 80000-000 ',
          city: ' Curitiba ',
          state: ' PR ',
          country: ' Portugal ',
          phone: ' 41 ',
        }),
      data: {
        Address: {
          recipient_name: 'Ana',
          street: '',
          number: '12',
          complement: 'Apto 1',
          neighborhood: 'Centro',
          city: 'Curitiba',
          state: 'PR',
          zip_code: '80000-000',
          country: 'Portugal',
          phone: '41',
        },
      },
    },
    {
      name: 'passkey: default domain, title as user, new credential, created now',
      kind: 'Passkey',
      change: () => {},
      data: {
        Passkey: {
          rp_id: DEFAULT_RP_ID,
          user_name: 'Meu item',
          credential_id: expect.stringMatching(/^new-id-/) as unknown as string,
          authenticator_type: 'Autenticador do sistema',
          created_at: '2025-03-04T05:06:07.089Z',
        },
      },
    },
    {
      name: 'note: content as typed',
      kind: 'SecureNote',
      change: (f) => (f.note.content = '  linha 1\nlinha 2  '),
      data: { SecureNote: { content: '  linha 1\nlinha 2  ' } },
    },
  ])('$name', ({ kind, change, data }) => {
    const item = buildItem(newForm(change, kind), null, NOW, ids());
    expect(item.data).toEqual(data);
    expect(item.category).toBe(kind);
  });

  it('gives a new passkey a credential id of its own', () => {
    const item = buildItem(newForm(() => {}, 'Passkey'), null, NOW, ids());
    expect('Passkey' in item.data && item.data.Passkey.credential_id).not.toBe(item.id);
  });

  it('fills the bookkeeping of a new item', () => {
    const item = buildItem(newForm((f) => (f.notes = '   ')), null, NOW, ids());
    expect(item).toMatchObject({
      title: 'Meu item',
      category: 'Login',
      folder: 'Family',
      favorite: false,
      notes: null,
      tags: ['Família'],
      created_at: '2025-03-04T05:06:07.089Z',
      updated_at: '2025-03-04T05:06:07.089Z',
    });
    expect(item.id).toMatch(/^new-id-\d$/);
    expect(Object.keys(item)).toEqual([
      'id', 'title', 'category', 'folder', 'favorite', 'notes', 'tags', 'data', 'created_at', 'updated_at',
    ]);
  });

  it('stores only the chosen kind', () => {
    const form = newForm((f) => {
      f.login.password = 'login-secret';
      f.kind = 'Wifi';
    });
    const item = buildItem(form, null, NOW, ids());
    expect(JSON.stringify(item)).not.toContain('login-secret');
    expect(Object.keys(item.data)).toEqual(['Wifi']);
  });

  it.each([
    { given: null, kind: 'Login' },
    { given: 'Passkey', kind: 'Passkey' },
    { given: 'SecureFile', kind: 'Login' },
  ] as const)('starts a new item given $given as $kind', ({ given, kind }) => {
    expect(initialForm(null, given).kind).toBe(kind);
  });
});

describe('buildItem for an edited item', () => {
  const edit = (original: VaultItem, change: (f: EditorForm) => void = () => {}) => {
    const form = initialForm(original, null);
    change(form);
    return buildItem(form, original, NOW, ids());
  };

  it('keeps id, creation time, tags, favourite and the custom folder', () => {
    const original = login(
      { password: 'p' },
      { favorite: true, tags: [], folder: { Custom: 'Clube' }, created_at: '2020-01-01T00:00:00.000Z' },
    );
    const saved = edit(original, (f) => (f.title = 'Novo'));
    expect(saved).toEqual({
      ...original,
      title: 'Novo',
      updated_at: '2025-03-04T05:06:07.089Z',
    });
  });

  it('moves to a picked fixed folder', () => {
    expect(edit(login({}, { folder: { Custom: 'x' } }), (f) => (f.folder = 'Work')).folder).toBe('Work');
  });

  it.each<{ name: string; original: VaultItem; change?: (f: EditorForm) => void; data: ItemData }>([
    {
      name: 'login round-trips unchanged',
      original: login({ username: 'ana', password: ' p ', url: 'a.com', totp_secret: 'JBSW' }),
      data: { Login: { username: 'ana', password: ' p ', url: 'a.com', totp_secret: 'JBSW' } },
    },
    {
      name: 'wifi keeps its security and its hidden flag',
      original: wifi({ ssid: 'Casa', password: 'x', security: 'WPA2', hidden: true }),
      change: (f) => (f.wifi.password = 'y'),
      data: { Wifi: { ssid: 'Casa', password: 'y', security: 'WPA2', hidden: true } },
    },
    {
      name: 'card keeps its brand and PIN',
      original: card({ cardholder_name: 'ANA', card_number: '1234', brand: 'Visa', pin: '0000', expiration_month: '01', expiration_year: '30', cvv: '1' }),
      data: {
        CreditCard: {
          cardholder_name: 'ANA',
          card_number: '1234',
          expiration_month: '01',
          expiration_year: '2030',
          cvv: '1',
          brand: 'Visa',
          pin: '0000',
        },
      },
    },
    {
      name: 'passkey keeps its credential id and creation text',
      original: passkey({ rp_id: 'github.com', user_name: 'ana', credential_id: 'cred-1', authenticator_type: 'YubiKey', created_at: 'ontem' }),
      change: (f) => (f.passkey.userName = 'ana2'),
      data: {
        Passkey: { rp_id: 'github.com', user_name: 'ana2', credential_id: 'cred-1', authenticator_type: 'YubiKey', created_at: 'ontem' },
      },
    },
    {
      name: 'document: full name from title, blanks to null',
      original: document({ doc_type: 'RG', number: '1', full_name: 'Ana', issuing_agency: 'SSP', issue_date: '01/01/2000' }, { title: 'Identidade' }),
      change: (f) => Object.assign(f.document, { fullName: ' ', agency: ' ', issueDate: '', expirationDate: ' 02/02/2030 ' }),
      data: {
        PersonalDocument: {
          doc_type: 'RG',
          number: '1',
          full_name: 'Identidade',
          issuing_agency: null,
          issue_date: null,
          expiration_date: '02/02/2030',
        },
      },
    },
    {
      name: 'address keeps complement and phone',
      original: address({ recipient_name: 'Ana', complement: 'Apto 1', phone: '41', country: 'Brasil' }),
      data: {
        Address: {
          recipient_name: 'Ana',
          street: '',
          number: '',
          complement: 'Apto 1',
          neighborhood: '',
          city: '',
          state: '',
          zip_code: '',
          country: 'Brasil',
          phone: '41',
        },
      },
    },
    {
      name: 'note',
      original: note(' a '),
      data: { SecureNote: { content: ' a ' } },
    },
  ])('$name', ({ original, change, data }) => {
    expect(isPayloadLocked(original)).toBe(false);
    expect(edit(original, change).data).toEqual(data);
  });

  it.each([
    { name: 'secure file', original: secureFile({ file_name: 'x.pdf', blob_data: 'QUJD' }) },
    {
      name: 'category Login with a note payload',
      original: makeItem({ SecureNote: { content: 'segredo' } }, { category: 'Login' }),
    },
    {
      name: 'category Wifi with a login payload',
      original: makeItem({ Login: { username: 'a', password: 'b', url: '', totp_secret: null } }, { category: 'Wifi' }),
    },
  ])('carries a locked payload over unchanged: $name', ({ original }) => {
    expect(isPayloadLocked(original)).toBe(true);
    const saved = edit(original, (f) => {
      f.title = 'Outro';
      f.login.password = 'typed';
      f.note.content = 'typed';
    });
    expect(saved.data).toEqual(original.data);
    expect(saved.category).toBe(original.category);
    expect(saved.title).toBe('Outro');
  });
});
