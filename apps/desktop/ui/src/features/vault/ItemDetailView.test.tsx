import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import ItemDetailView from './ItemDetailView';
import { address, card, document as personalDocument, login, note, passkey, secureFile, wifi } from '../../test/records';
import type { VaultItem } from './types';

type Deferred = { resolve: (answer: [string, number]) => void; reject: (error: string) => void };

function setup(item: VaultItem) {
  const calls: Deferred[] = [];
  const getTotpToken = vi.fn(
    () =>
      new Promise<[string, number]>((resolve, reject) => {
        calls.push({ resolve, reject });
      }),
  );
  const handlers = { onClose: vi.fn(), onEdit: vi.fn(), onDelete: vi.fn(), onCopy: vi.fn(), openExternalUrl: vi.fn() };
  const view = render(<ItemDetailView item={item} getTotpToken={getTotpToken} {...handlers} />);
  return { ...handlers, ...view, getTotpToken, calls };
}

const flush = () => act(async () => {});
const code = () => document.querySelector('[data-slot="totp-code"]')?.textContent;

describe('TOTP box', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const item = () => login({ password: 'x', totp_secret: ' JBSW Y3DP ' });

  it('asks at once and every second with the secret unchanged', async () => {
    const { getTotpToken } = setup(item());
    await flush();
    expect(getTotpToken).toHaveBeenCalledTimes(1);
    expect(getTotpToken).toHaveBeenCalledWith(' JBSW Y3DP ');
    await act(async () => vi.advanceTimersByTime(3000));
    expect(getTotpToken).toHaveBeenCalledTimes(4);
  });

  it.each([
    { answer: '123456', shown: '123 456' },
    { answer: '004211', shown: '004 211' },
    { answer: '12345678', shown: '123 45678' },
    { answer: '12345', shown: '12345' },
  ])('shows $answer as "$shown"', async ({ answer, shown }) => {
    const { calls } = setup(item());
    expect(code()).toBe('--- ---');
    expect(screen.getByText('Expira em 30s')).toBeInTheDocument();
    await flush();
    await act(async () => calls[0]!.resolve([answer, 17]));
    expect(code()).toBe(shown);
    expect(screen.getByText('Expira em 17s')).toBeInTheDocument();
  });

  it('copies the code without its blank', async () => {
    const { calls, onCopy } = setup(item());
    await flush();
    await act(async () => calls[0]!.resolve(['123456', 9]));
    fireEvent.click(screen.getByRole('button', { name: 'Copiar' }));
    expect(onCopy).toHaveBeenCalledWith('123456', 'Código copiado');
    expect(screen.getByRole('button', { name: 'Copiado Copiar' })).toBeInTheDocument();
  });

  it('shows "ERR 2FA" on failure, keeps the seconds, and recovers', async () => {
    const { calls } = setup(item());
    await flush();
    await act(async () => calls[0]!.reject('Erro no TOTP: Chave secreta TOTP vazia'));
    expect(code()).toBe('ERR 2FA');
    expect(screen.getByText('Expira em 30s')).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTime(1000));
    await act(async () => calls[1]!.resolve(['654321', 5]));
    expect(code()).toBe('654 321');
  });

  it('ignores an answer older than the one shown', async () => {
    const { calls } = setup(item());
    await flush();
    await act(async () => vi.advanceTimersByTime(1000));
    await act(async () => calls[1]!.resolve(['222222', 29]));
    await act(async () => calls[0]!.resolve(['111111', 1]));
    expect(code()).toBe('222 222');
    expect(screen.getByText('Expira em 29s')).toBeInTheDocument();
    await act(async () => calls[0]!.reject('late'));
    expect(code()).toBe('222 222');
  });

  it('stops polling and drops answers once closed', async () => {
    const { calls, getTotpToken, unmount } = setup(item());
    await flush();
    unmount();
    await act(async () => vi.advanceTimersByTime(5000));
    expect(getTotpToken).toHaveBeenCalledTimes(1);
    await act(async () => calls[0]!.resolve(['123456', 3]));
  });

  it.each([
    { name: 'null', secret: null },
    { name: 'empty', secret: '' },
  ])('has no box and no calls for a $name secret', async ({ secret }) => {
    const { getTotpToken } = setup(login({ password: 'x', totp_secret: secret }));
    await act(async () => vi.advanceTimersByTime(2000));
    expect(getTotpToken).not.toHaveBeenCalled();
    expect(screen.queryByText('Código de 2 Etapas (2FA):')).not.toBeInTheDocument();
  });
});

describe('login section', () => {
  it('hides the password with sixteen bullets, reveals it, and copies it either way', () => {
    const { onCopy } = setup(login({ username: 'ana', password: 'p'.repeat(40) }));
    expect(screen.getByText('\u2022'.repeat(16))).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Copiar senha' }));
    expect(onCopy).toHaveBeenLastCalledWith('p'.repeat(40), 'Senha copiada');
    fireEvent.click(screen.getByRole('button', { name: 'Mostrar senha' }));
    expect(screen.getByText('p'.repeat(40))).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Ocultar senha' }));
    expect(screen.getByText('\u2022'.repeat(16))).toBeInTheDocument();
  });

  it('shows "Não definido" without a copy button and no address box when empty', () => {
    setup(login({ password: '' }));
    expect(screen.getByText('Não definido')).toBeInTheDocument();
    expect(screen.getByText('\u2022'.repeat(16))).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Copiar usuário' })).not.toBeInTheDocument();
    expect(screen.queryByText('Endereço Web')).not.toBeInTheDocument();
  });

  it.each([
    ['exemplo.com/login', 'https://exemplo.com/login'],
    ['http://exemplo.com', 'http://exemplo.com'],
    ['HTTPS://EXEMPLO.COM', 'HTTPS://EXEMPLO.COM'],
  ])('opens %s through the system browser as %s', (url, target) => {
    const { openExternalUrl, onCopy } = setup(login({ url }));
    fireEvent.click(screen.getByRole('button', { name: url }));
    expect(openExternalUrl).toHaveBeenCalledWith(target);
    fireEvent.click(screen.getByRole('button', { name: 'Copiar endereço' }));
    expect(onCopy).toHaveBeenCalledWith(url, 'Endereço copiado');
  });

  it('moves the copied mark and clears it 2000 ms after the first copy', () => {
    vi.useFakeTimers();
    setup(login({ username: 'ana', password: 'p' }));
    fireEvent.click(screen.getByRole('button', { name: 'Copiar usuário' }));
    act(() => vi.advanceTimersByTime(1000));
    fireEvent.click(screen.getByRole('button', { name: 'Copiar senha' }));
    expect(screen.getAllByLabelText('Copiado')).toHaveLength(1);
    expect(screen.getByRole('button', { name: 'Copiado' })).toHaveAttribute('title', 'Copiar senha');
    expect(screen.getByRole('button', { name: 'Copiar usuário' })).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByLabelText('Copiado')).not.toBeInTheDocument();
    vi.useRealTimers();
  });
});

describe('other sections', () => {
  it('wifi: twelve bullets, copies the real password', () => {
    const { onCopy } = setup(wifi({ ssid: 'Casa', password: 'segredo', hidden: true }));
    expect(screen.getByText('\u2022'.repeat(12))).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Copiar senha' }));
    expect(onCopy).toHaveBeenCalledWith('segredo', 'Senha copiada');
  });

  it.each([
    { name: 'card with an empty brand', item: card({ card_number: '4111 1111', cvv: '123', brand: '' }), texts: ['Cartão da Família', '4111 1111', '123'] },
    { name: 'card with a brand', item: card({ brand: 'Visa', expiration_month: '01', expiration_year: '30' }), texts: ['Visa', '01/30'] },
    { name: 'passkey', item: passkey({ rp_id: 'github.com', user_name: 'ana', authenticator_type: 'YubiKey' }), texts: ['github.com', 'ana', 'YubiKey'] },
    { name: 'note keeps line breaks', item: note('linha 1\nlinha 2'), texts: ['linha 1\nlinha 2'] },
    { name: 'document with only an expiry', item: personalDocument({ doc_type: '', number: '1', expiration_date: '01/01/2030' }), texts: ['Documento', 'Validade:', '01/01/2030'] },
  ])('$name', ({ item, texts }) => {
    setup(item);
    for (const text of texts) expect(screen.getByText(text, { normalizer: (s) => s })).toBeInTheDocument();
  });

  it.each([
    { stored: '', pill: 'Autenticador do sistema' },
    { stored: 'Windows Hello', pill: 'Windows Hello' },
  ])('passkey with authenticator type "$stored" shows "$pill" in its pill', ({ stored, pill }) => {
    setup(passkey({ authenticator_type: stored }));
    expect(screen.getByText(pill)).toBeInTheDocument();
    expect(screen.getByText('autenticador do sistema')).toBeInTheDocument();
  });

  it('document without dates shows no date row', () => {
    setup(personalDocument({ doc_type: 'RG', issue_date: '', expiration_date: null }));
    expect(screen.queryByText('Emissão:')).not.toBeInTheDocument();
    expect(screen.queryByText('Validade:')).not.toBeInTheDocument();
  });

  it('address copies one line, without a complement', () => {
    const { onCopy } = setup(
      address({ street: 'Rua A', number: '1', complement: '', neighborhood: 'Centro', city: 'Curitiba', state: 'PR', zip_code: '80000-000', phone: '41 9999' }),
    );
    expect(screen.queryByText('Complemento')).not.toBeInTheDocument();
    expect(screen.queryByText('41 9999')).not.toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: /Copiar Completo/ }));
    expect(onCopy).toHaveBeenCalledWith('Rua A, 1, Centro, Curitiba - PR, CEP: 80000-000', 'Endereço copiado');
  });

  it('secure file shows only the header and the notes', () => {
    setup(secureFile({}, { title: 'Contrato', notes: 'ver <b>isto</b>', folder: { Custom: 'X' } }));
    expect(screen.getByRole('heading', { name: 'Contrato' })).toBeInTheDocument();
    expect(screen.getByText('ver <b>isto</b>')).toBeInTheDocument();
    expect(document.querySelector('b')).toBeNull();
  });
});

describe('header', () => {
  it.each([
    ['Personal', '👤 Minhas Coisas'],
    ['Family', '🏡 Casa & Família'],
    ['Finance', '💳 Finanças & Cartões'],
    ['Work', '💼 Trabalho & Estudos'],
  ] as const)('names folder %s', (folder, subtitle) => {
    setup(note('', { folder }));
    expect(screen.getByText(subtitle)).toBeInTheDocument();
  });

  it('hands edit, delete and close to the shell', () => {
    const { onEdit, onDelete, onClose } = setup(note('x'));
    fireEvent.click(screen.getByRole('button', { name: 'Editar item' }));
    fireEvent.click(screen.getByRole('button', { name: 'Excluir item' }));
    fireEvent.click(screen.getByRole('button', { name: 'Fechar' }));
    expect([onEdit, onDelete, onClose].map((f) => f.mock.calls.length)).toEqual([1, 1, 1]);
  });
});
