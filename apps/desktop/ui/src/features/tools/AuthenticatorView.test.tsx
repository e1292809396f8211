import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { onCopyToClipboard } from '../../lib/clipboard';
import { createFakeApi } from '../../test/fake-api';
import { renderWithApi } from '../../test/renderWithApi';
import VaultApiProvider from '../../api/VaultApiProvider';
import { login, note } from '../../test/records';
import type { LoginPayload, VaultItem } from '../vault/types';
import AuthenticatorView from './AuthenticatorView';

const settle = () => act(async () => {});
const tick = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
const card = (title: string) => screen.getByRole('button', { name: title });
const codeOf = (title: string) => within(card(title)).getByLabelText('Código 2FA').textContent;
const secondsOf = (title: string) => within(card(title)).getByLabelText('Segundos restantes');

/** A gateway whose answers the test releases one at a time. */
function manualTotp() {
  const calls: { secret: string; resolve: (a: [string, number]) => void; reject: (e: unknown) => void }[] = [];
  const api = createFakeApi({
    getTotpToken: (secret) => new Promise((resolve, reject) => calls.push({ secret, resolve, reject })),
  });
  return { api, calls };
}

describe('AuthenticatorView', () => {
  let writeText: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    vi.useFakeTimers();
    writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
  });
  afterEach(() => vi.useRealTimers());

  const gmail = login({ username: 'ana@casa.com', totp_secret: 'AAAA' }, { title: 'Gmail' });
  const github = login({ username: 'dev', totp_secret: 'BBBB' }, { title: 'GitHub' });
  const plain = login({ totp_secret: '  ' }, { title: 'Sem 2FA' });

  const show = (items: VaultItem[], api = createFakeApi()) => {
    const onSelectItem = vi.fn();
    const onNewTotp = vi.fn();
    const view = renderWithApi(<AuthenticatorView items={items} onSelectItem={onSelectItem} onNewTotp={onNewTotp} />, api);
    return { api, onSelectItem, onNewTotp, ...view };
  };

  it('asks one code at a time, in vault order, and replaces the map only when the pass is done', async () => {
    const { api, calls } = manualTotp();
    show([gmail, plain, github], api);
    expect(calls.map((c) => c.secret)).toEqual(['AAAA']);
    expect(codeOf('Gmail')).toBe('--- ---');
    expect(secondsOf('Gmail')).toHaveTextContent('30s');

    await act(async () => calls[0]!.resolve(['123456', 17]));
    // The second request starts only after the first has answered; nothing is shown yet.
    expect(calls.map((c) => c.secret)).toEqual(['AAAA', 'BBBB']);
    expect(codeOf('Gmail')).toBe('--- ---');

    await act(async () => calls[1]!.resolve(['000042', 4]));
    expect(codeOf('Gmail')).toBe('123 456');
    expect(secondsOf('Gmail')).toHaveTextContent('17s');
    expect(codeOf('GitHub')).toBe('000 042');
    expect(secondsOf('GitHub')).toHaveClass('text-alert');
    expect(secondsOf('Gmail')).not.toHaveClass('text-alert');
    expect(api.getTotpToken).toHaveBeenCalledTimes(2);
  });

  it('starts a pass every second', async () => {
    const { api } = show([gmail, github], createFakeApi({ getTotpToken: async () => ['111222', 9] }));
    await settle();
    expect(api.getTotpToken).toHaveBeenCalledTimes(2);
    await tick(1000);
    expect(api.getTotpToken).toHaveBeenCalledTimes(4);
    await tick(2000);
    expect(api.getTotpToken).toHaveBeenCalledTimes(8);
  });

  it('shows a failed card as "--- ---" with 0s in rose-red, the others keep their codes', async () => {
    const api = createFakeApi({
      getTotpToken: async (secret) => (secret === 'AAAA' ? Promise.reject('Erro no TOTP: Caractere Base32 inválido: 1') : ['654321', 20]),
    });
    show([gmail, github], api);
    await settle();
    expect(codeOf('Gmail')).toBe('--- ---');
    expect(secondsOf('Gmail')).toHaveTextContent('0s');
    expect(secondsOf('Gmail')).toHaveClass('text-alert');
    expect(codeOf('GitHub')).toBe('654 321');
  });

  it('asks with the new secret once the editor changed it', async () => {
    const api = createFakeApi({ getTotpToken: async (secret) => [secret === 'CCCC' ? '999999' : '111111', 20] });
    const { rerender } = show([gmail], api);
    await settle();
    expect(codeOf('Gmail')).toBe('111 111');
    const edited: VaultItem = { ...gmail, data: { Login: { ...(gmail.data as { Login: LoginPayload }).Login, totp_secret: 'CCCC' } } };
    rerender(
      <VaultApiProvider api={api}>
        <AuthenticatorView items={[edited]} onSelectItem={vi.fn()} onNewTotp={vi.fn()} />
      </VaultApiProvider>,
    );
    await settle();
    expect(api.getTotpToken).toHaveBeenLastCalledWith('CCCC');
    expect(codeOf('Gmail')).toBe('999 999');
  });

  it('does not restart the passes for a change that leaves the secrets alone', async () => {
    const { api, rerender } = show([gmail], createFakeApi({ getTotpToken: async () => ['111111', 20] }));
    await settle();
    rerender(
      <VaultApiProvider api={api}>
        <AuthenticatorView items={[{ ...gmail, favorite: true }, note('x')]} onSelectItem={vi.fn()} onNewTotp={vi.fn()} />
      </VaultApiProvider>,
    );
    await settle();
    expect(api.getTotpToken).toHaveBeenCalledTimes(1);
  });

  it('stops the timer on unmount and drops the unfinished pass', async () => {
    const { api, calls } = manualTotp();
    const errors = vi.spyOn(console, 'error');
    const { unmount } = show([gmail, github], api);
    unmount();
    await act(async () => calls[0]!.resolve(['123456', 10]));
    await tick(5000);
    expect(api.getTotpToken).toHaveBeenCalledTimes(1);
    expect(errors).not.toHaveBeenCalled();
  });

  it('never lets an older pass overwrite a newer one', async () => {
    const { api, calls } = manualTotp();
    show([gmail], api);
    await tick(1000);
    expect(calls).toHaveLength(2);
    await act(async () => calls[1]!.resolve(['222222', 19]));
    await act(async () => calls[0]!.resolve(['111111', 20]));
    expect(codeOf('Gmail')).toBe('222 222');
  });

  it('makes no request without a login holding a secret and shows the empty state', async () => {
    const { api, onNewTotp } = show([plain, note('x')]);
    await tick(3000);
    expect(api.getTotpToken).not.toHaveBeenCalled();
    expect(screen.getByText('Nenhum código autenticador encontrado')).toBeInTheDocument();
    expect(screen.getByText(/^Cadastre segredos de verificação em duas etapas/)).toBeInTheDocument();
    expect(screen.getByText('0 códigos')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Cadastrar Novo Token 2FA' }));
    fireEvent.click(screen.getByRole('button', { name: 'Adicionar 2FA' }));
    expect(onNewTotp).toHaveBeenCalledTimes(2);
  });

  it('searches title and user name, counts ignore the search', async () => {
    show([gmail, github]);
    await settle();
    const search = screen.getByPlaceholderText('Pesquisar 2FA...');
    fireEvent.change(search, { target: { value: 'ANA@' } });
    expect(screen.getAllByRole('listitem')).toHaveLength(1);
    expect(card('Gmail')).toBeInTheDocument();
    expect(screen.getByText('2 códigos')).toBeInTheDocument();
    fireEvent.change(search, { target: { value: 'nada' } });
    expect(screen.getByText('Nenhum serviço corresponde à sua pesquisa.')).toBeInTheDocument();
    fireEvent.change(search, { target: { value: '   ' } });
    expect(screen.getAllByRole('listitem')).toHaveLength(2);
  });

  it('says "1 código" for a single item', async () => {
    show([gmail]);
    await settle();
    expect(screen.getByText('1 código')).toBeInTheDocument();
  });

  it('copies the six digits without opening the detail; a card click opens it', async () => {
    const armed = vi.fn();
    const stop = onCopyToClipboard(armed);
    const { onSelectItem } = show([gmail, github], createFakeApi({ getTotpToken: async () => ['123456', 20] }));
    await settle();
    fireEvent.click(within(card('Gmail')).getByRole('button', { name: 'Copiar código de 6 dígitos' }));
    stop();
    expect(writeText).toHaveBeenCalledWith('123456');
    expect(armed).toHaveBeenCalledTimes(1);
    expect(onSelectItem).not.toHaveBeenCalled();
    expect(within(card('Gmail')).getByLabelText('Copiado')).toBeInTheDocument();
    expect(within(card('GitHub')).queryByLabelText('Copiado')).not.toBeInTheDocument();
    await tick(2000);
    expect(within(card('Gmail')).queryByLabelText('Copiado')).not.toBeInTheDocument();

    fireEvent.click(card('GitHub'));
    expect(onSelectItem).toHaveBeenCalledWith(github);
  });

  it('draws the bar as the share of 30 seconds', async () => {
    show([gmail], createFakeApi({ getTotpToken: async () => ['123456', 15] }));
    await settle();
    const bar = card('Gmail').querySelector('[data-slot="countdown-bar"]') as HTMLElement;
    expect(bar.style.width).toBe('50%');
  });
});
