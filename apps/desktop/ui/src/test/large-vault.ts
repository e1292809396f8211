// A large vault of varied items, the same on every run, for the list's tests and the page benchmark.
import type { ItemData, VaultFolder, VaultItem } from '../api/types';
import { makeItem } from './records';

const SERVICES = ['Gmail', 'Banco', 'Netflix', 'Spotify', 'GitHub', 'Receita', 'Correios', 'Steam', 'Uber', 'Amazon'];
const PEOPLE = ['ana', 'bruno', 'carla', 'davi', 'elisa', 'fabio', 'gabi', 'heitor'];
const FOLDERS: VaultFolder[] = ['Personal', 'Family', 'Finance', 'Work', { Custom: 'Viagens' }];

/** A version 4 form id, told apart by `n`. */
export function itemId(n: number): string {
  return `00000000-0000-4000-8000-${n.toString(16).padStart(12, '0')}`;
}

/** The title of item `n` of `largeVaultItems`: unique, so a search can pick out one row. */
export function largeVaultTitle(n: number): string {
  return `${SERVICES[n % SERVICES.length]} ${String(n).padStart(5, '0')}`;
}

function payload(n: number): ItemData {
  const who = PEOPLE[n % PEOPLE.length] ?? 'ana';
  // Every fifth password is shared with the item five before it, every seventh is short.
  const password = n % 7 === 0 ? `pw${n % 100}` : `Senha-${n - (n % 5 === 0 ? 5 : 0)}-forte!`;
  switch (n % 10) {
    case 6:
      return { Wifi: { ssid: `Rede ${n}`, password, security: 'WPA2', hidden: false } };
    case 7:
      return {
        CreditCard: {
          cardholder_name: who.toUpperCase(),
          card_number: `4111 1111 1111 ${String(n % 10000).padStart(4, '0')}`,
          expiration_month: '08',
          expiration_year: '2031',
          cvv: '123',
          brand: 'Visa',
          pin: null,
        },
      };
    case 8:
      return {
        Address: {
          recipient_name: who,
          street: `Rua ${n}`,
          number: String(n % 900),
          complement: null,
          neighborhood: 'Centro',
          city: 'Recife',
          state: 'PE',
          zip_code: '50000-000',
          country: 'Brasil',
          phone: null,
        },
      };
    case 9:
      return { SecureNote: { content: `Anotação ${n}\nsegunda linha` } };
    default:
      return {
        Login: {
          username: `${who}${n}@exemplo.com`,
          password,
          url: `https://${(SERVICES[n % SERVICES.length] ?? 'site').toLowerCase()}.exemplo.com`,
          totp_secret: n % 13 === 0 ? 'GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ' : null,
        },
      };
  }
}

/** `count` items: mostly logins, with networks, cards, addresses and notes, some starred, in every folder. */
export function largeVaultItems(count: number): VaultItem[] {
  return Array.from({ length: count }, (_, n) =>
    makeItem(payload(n), {
      id: itemId(n + 1),
      title: largeVaultTitle(n),
      folder: FOLDERS[n % FOLDERS.length] ?? 'Personal',
      favorite: n % 11 === 0,
      notes: n % 4 === 0 ? `Observação do item ${n}` : null,
    }),
  );
}
