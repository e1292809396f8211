import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { login, passkey } from '../../test/records';
import type { VaultItem } from '../vault/types';
import PasskeysView from './PasskeysView';

// A card is the list entry around its title button.
const card = (title: string) => screen.getByRole('button', { name: title }).closest('li') as HTMLElement;

describe('PasskeysView', () => {
  const show = (items: VaultItem[]) => {
    const onSelectItem = vi.fn();
    const onNewPasskey = vi.fn();
    render(<PasskeysView items={items} onSelectItem={onSelectItem} onNewPasskey={onNewPasskey} />);
    return { onSelectItem, onNewPasskey };
  };

  const github = passkey(
    { rp_id: 'github.com', user_name: 'ana-dev', authenticator_type: 'cross-platform', created_at: '2020-01-01' },
    { title: 'GitHub', created_at: '2025-03-09T12:00:00.000Z', updated_at: '2025-06-01T12:00:00.000Z' },
  );
  const bare = passkey({ rp_id: '', user_name: '' }, { title: 'Sem dados', created_at: '' });

  it('shows each passkey as a card with its fixed substitutes and the item’s own date', () => {
    show([github, bare, login()]);
    const first = card('GitHub');
    expect(within(first).getByText('github.com')).toBeInTheDocument();
    expect(within(first).getByText('ana-dev')).toBeInTheDocument();
    expect(within(first).getByText('Sem senha')).toBeInTheDocument();
    expect(within(first).getByText('WebAuthn / FIDO2')).toBeInTheDocument();
    expect(within(first).getByText('Criada em 09/03/2025')).toBeInTheDocument();
    const second = card('Sem dados');
    expect(within(second).getByText('Chave FIDO2')).toBeInTheDocument();
    expect(within(second).getByText('Conta Vinculada')).toBeInTheDocument();
    expect(within(second).getByText('Criada em Recente')).toBeInTheDocument();
    expect(screen.getByText('2 chaves')).toBeInTheDocument();
  });

  it('searches title, domain and account; the count ignores the search', () => {
    show([github, passkey({ rp_id: 'accounts.google.com', user_name: 'ana@casa.com' }, { title: 'Google' })]);
    const search = screen.getByPlaceholderText('Pesquisar passkeys...');
    for (const [query, titles] of [
      ['GITHUB', ['GitHub']],
      ['accounts.', ['Google']],
      ['ana@', ['Google']],
      ['ana', ['GitHub', 'Google']],
    ] as const) {
      fireEvent.change(search, { target: { value: query } });
      expect(screen.getAllByRole('listitem').map((li) => within(li).getByRole('button').textContent)).toEqual(titles);
    }
    fireEvent.change(search, { target: { value: 'nada' } });
    expect(screen.getByText('Nenhuma chave de acesso cadastrada')).toBeInTheDocument();
    expect(screen.getByText('2 chaves')).toBeInTheDocument();
  });

  it('says "1 chave" and opens the detail on a card click', () => {
    const { onSelectItem } = show([github]);
    expect(screen.getByText('1 chave')).toBeInTheDocument();
    fireEvent.click(card('GitHub').firstElementChild!);
    expect(onSelectItem).toHaveBeenCalledWith(github);
    fireEvent.click(screen.getByRole('button', { name: 'GitHub' }));
    expect(onSelectItem).toHaveBeenCalledTimes(2);
  });

  it('offers the editor from the header and the empty state', () => {
    const { onNewPasskey } = show([]);
    expect(screen.getByText('0 chaves')).toBeInTheDocument();
    expect(screen.getByText('Como funciona o login por PIN ou biometria?')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Registrar Chave' }));
    fireEvent.click(screen.getByRole('button', { name: 'Registrar Passkey Manual' }));
    expect(onNewPasskey).toHaveBeenCalledTimes(2);
  });
});
