import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import ItemList from './ItemList';
import { address, card, document as personalDocument, login, note, passkey, secureFile, wifi } from '../../test/records';
import type { VaultItem } from './types';

function setup(items: VaultItem[], searchQuery = '') {
  const handlers = {
    onSearchChange: vi.fn(),
    onSelectItem: vi.fn(),
    onToggleFavorite: vi.fn(),
    onNewItem: vi.fn(),
    onLockVault: vi.fn(),
    onCopy: vi.fn(),
  };
  const view = render(<ItemList items={items} searchQuery={searchQuery} {...handlers} />);
  return { ...handlers, ...view };
}

const rowOf = (title: string) => screen.getByRole('button', { name: title }).closest('li') as HTMLElement;

describe('ItemList', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('copies without opening the row and shows the mark for 2000 ms', () => {
    const gmail = login({ username: 'ana', password: 's3nha' }, { title: 'Gmail' });
    const { onCopy, onSelectItem } = setup([gmail]);
    fireEvent.click(within(rowOf('Gmail')).getByRole('button', { name: 'Copiar dados' }));
    expect(onCopy).toHaveBeenCalledWith('s3nha', 'Senha copiada');
    expect(onSelectItem).not.toHaveBeenCalled();
    expect(within(rowOf('Gmail')).getByRole('button', { name: 'Copiado' })).toHaveAttribute('title', 'Copiar dados');
    act(() => vi.advanceTimersByTime(1999));
    expect(within(rowOf('Gmail')).queryByLabelText('Copiado')).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1));
    expect(within(rowOf('Gmail')).queryByLabelText('Copiado')).not.toBeInTheDocument();
    expect(within(rowOf('Gmail')).getByRole('button', { name: 'Copiar dados' })).toBeInTheDocument();
  });

  it('moves the mark to the second copy and clears it when the first copy is 2000 ms old', () => {
    setup([login({ password: 'a' }, { title: 'A' }), login({ password: 'b' }, { title: 'B' })]);
    fireEvent.click(within(rowOf('A')).getByRole('button', { name: 'Copiar dados' }));
    act(() => vi.advanceTimersByTime(1500));
    fireEvent.click(within(rowOf('B')).getByRole('button', { name: 'Copiar dados' }));
    expect(within(rowOf('A')).queryByLabelText('Copiado')).not.toBeInTheDocument();
    expect(within(rowOf('B')).getByLabelText('Copiado')).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(500));
    expect(within(rowOf('B')).queryByLabelText('Copiado')).not.toBeInTheDocument();
  });

  it.each([
    { kind: 'login', item: login({ password: 'p' }, { title: 'T' }), said: 'Senha copiada' },
    { kind: 'wifi', item: wifi({ password: 'p' }, { title: 'T' }), said: 'Senha copiada' },
    { kind: 'card', item: card({ card_number: '4111' }, { title: 'T' }), said: 'Número do cartão copiado' },
    { kind: 'document', item: personalDocument({ number: '12' }, { title: 'T' }), said: 'Número copiado' },
    { kind: 'address', item: address({ street: 'Rua A' }, { title: 'T' }), said: 'Endereço copiado' },
    { kind: 'note', item: note('texto', { title: 'T' }), said: 'Nota copiada' },
    { kind: 'passkey', item: passkey({ user_name: 'ana' }, { title: 'T' }), said: 'Conta copiada' },
  ])('names what a $kind row copied for the announcement', ({ item, said }) => {
    const { onCopy } = setup([item]);
    fireEvent.click(within(rowOf('T')).getByRole('button', { name: 'Copiar dados' }));
    expect(onCopy).toHaveBeenCalledWith(expect.any(String), said);
  });

  it.each([
    { name: 'a login with an empty password', item: login({ username: 'x' }, { title: 'T' }) },
    { name: 'a secure file', item: secureFile({}, { title: 'T' }) },
  ])('offers no copy button for $name', ({ item }) => {
    setup([item]);
    expect(within(rowOf('T')).queryByRole('button', { name: 'Copiar dados' })).not.toBeInTheDocument();
  });

  it('opens the row, and stars without opening it', () => {
    const visa = card({ card_number: '4111 1111 1111 1234' }, { title: 'Visa', favorite: true });
    const { onSelectItem, onToggleFavorite } = setup([visa]);
    expect(within(rowOf('Visa')).getByText('\u2022\u2022\u2022\u2022 1234')).toBeInTheDocument();
    fireEvent.click(within(rowOf('Visa')).getByRole('button', { name: 'Remover dos favoritos' }));
    expect(onToggleFavorite).toHaveBeenCalledWith(visa);
    expect(onSelectItem).not.toHaveBeenCalled();
    fireEvent.click(within(rowOf('Visa')).getByText('\u2022\u2022\u2022\u2022 1234'));
    expect(onSelectItem).toHaveBeenCalledWith(visa);
  });

  it('shows folder badges but none for a custom folder', () => {
    setup([
      login({}, { title: 'Casa', folder: 'Family' }),
      login({}, { title: 'Clube', folder: { Custom: 'Clube' } }),
    ]);
    expect(within(rowOf('Casa')).getByText('Casa & Família')).toBeInTheDocument();
    expect(within(rowOf('Clube')).queryByText(/Casa|Pessoal|Finanças|Trabalho/)).not.toBeInTheDocument();
  });

  it('shows a title holding markup as text', () => {
    setup([login({}, { title: '<img src=x onerror=alert(1)>' })]);
    expect(screen.getByRole('button', { name: '<img src=x onerror=alert(1)>' })).toBeInTheDocument();
    expect(document.querySelector('img')).toBeNull();
  });

  it.each(['', '   '])('names a row with the title "%s" and keeps it focusable', (title) => {
    const { onSelectItem } = setup([login({}, { title })]);
    const button = screen.getByRole('button', { name: '(sem título)' });
    button.focus();
    expect(button).toHaveFocus();
    fireEvent.click(button);
    expect(onSelectItem).toHaveBeenCalledTimes(1);
  });

  it.each([
    { query: '', hint: 'Seu cofre está limpo. Comece adicionando um novo item ou importando do Kaspersky.' },
    { query: '  ', hint: 'Tente ajustar os termos de pesquisa ou remover os filtros aplicados.' },
    { query: 'x', hint: 'Tente ajustar os termos de pesquisa ou remover os filtros aplicados.' },
  ])('explains an empty list for the search "$query"', ({ query, hint }) => {
    setup([], query);
    expect(screen.getByText('Nenhum item encontrado')).toBeInTheDocument();
    expect(screen.getByText(hint)).toBeInTheDocument();
  });

  it('passes every keystroke and locks', () => {
    const { onSearchChange, onLockVault } = setup([]);
    fireEvent.change(screen.getByPlaceholderText('Pesquisar (Ctrl+F)'), { target: { value: 'ab' } });
    expect(onSearchChange).toHaveBeenCalledWith('ab');
    fireEvent.click(screen.getByRole('button', { name: 'Bloquear cofre agora (Ctrl+L)' }));
    expect(onLockVault).toHaveBeenCalled();
  });
});

describe('add menu', () => {
  it.each([
    ['Nova Conta', 'Login'],
    ['Novo Cartão', 'CreditCard'],
    ['Novo Endereço', 'Address'],
    ['Nova Anotação', 'SecureNote'],
    ['Nova Chave de Acesso', 'Passkey'],
    ['Nova Rede Wi-Fi', 'Wifi'],
  ])('"%s" asks for a new %s and closes', (label, kind) => {
    const { onNewItem } = setup([]);
    fireEvent.click(screen.getByRole('button', { name: /Adicionar/ }));
    fireEvent.click(screen.getByRole('menuitem', { name: label }));
    expect(onNewItem).toHaveBeenCalledWith(kind);
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
  });

  it('keeps the secure file entry disabled', () => {
    const { onNewItem } = setup([]);
    fireEvent.click(screen.getByRole('button', { name: /Adicionar/ }));
    const entry = screen.getByRole('menuitem', { name: /Arquivo Seguro/ });
    expect(entry).toBeDisabled();
    expect(entry).toHaveAttribute('title', 'Arquivos desativados temporariamente para economizar a cota do R2');
    fireEvent.click(entry);
    expect(onNewItem).not.toHaveBeenCalled();
  });

  it('closes on a press outside and toggles on its button', () => {
    setup([]);
    const button = screen.getByRole('button', { name: /Adicionar/ });
    fireEvent.click(button);
    fireEvent.mouseDown(screen.getByRole('menu'));
    expect(screen.getByRole('menu')).toBeInTheDocument();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
    fireEvent.click(button);
    fireEvent.click(button);
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
  });

  const entries = ['Nova Conta', 'Novo Cartão', 'Novo Endereço', 'Nova Anotação', 'Nova Chave de Acesso', 'Nova Rede Wi-Fi'];
  const focused = () => (document.activeElement as HTMLElement).textContent;

  it('is named by its button and puts the focus on its first entry as it opens', () => {
    setup([]);
    const button = screen.getByRole('button', { name: /Adicionar/ });
    fireEvent.click(button);
    expect(screen.getByRole('menu', { name: /Adicionar/ })).toBeInTheDocument();
    expect(button).toHaveAttribute('aria-expanded', 'true');
    expect(focused()).toBe(entries[0]);
  });

  it('moves among the entries with the arrows, Home and End, passing over the disabled one', () => {
    setup([]);
    const button = screen.getByRole('button', { name: /Adicionar/ });
    fireEvent.keyDown(button, { key: 'ArrowUp' });
    expect(focused()).toBe(entries[5]);
    const menu = screen.getByRole('menu');
    // Each key in turn, and the entry it leaves the focus on (round past either end).
    const walk: [string, number][] = [['ArrowDown', 0], ['ArrowDown', 1], ['End', 5], ['ArrowUp', 4], ['Home', 0], ['ArrowUp', 5]];
    for (const [key, entry] of walk) {
      fireEvent.keyDown(menu, { key });
      expect(focused(), key).toBe(entries[entry]);
    }
  });

  it('opens on ArrowDown and closes on Escape, handing the focus back to its button', () => {
    setup([]);
    const button = screen.getByRole('button', { name: /Adicionar/ });
    button.focus();
    fireEvent.keyDown(button, { key: 'ArrowDown' });
    expect(focused()).toBe(entries[0]);
    fireEvent.keyDown(screen.getByRole('menu'), { key: 'Escape' });
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
    expect(document.activeElement).toBe(button);
    expect(button).toHaveAttribute('aria-expanded', 'false');
  });

  it('closes when the focus leaves it, leaving the focus where it went', () => {
    setup([]);
    fireEvent.click(screen.getByRole('button', { name: /Adicionar/ }));
    const search = screen.getByRole('searchbox', { name: 'Pesquisar' });
    fireEvent.blur(document.activeElement!, { relatedTarget: search });
    search.focus();
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
    expect(document.activeElement).toBe(search);
  });

  it('stays open while the focus moves between its entries and its button', () => {
    setup([]);
    const button = screen.getByRole('button', { name: /Adicionar/ });
    fireEvent.click(button);
    fireEvent.blur(document.activeElement!, { relatedTarget: button });
    expect(screen.getByRole('menu')).toBeInTheDocument();
    fireEvent.keyDown(button, { key: 'Escape' });
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
  });
});
