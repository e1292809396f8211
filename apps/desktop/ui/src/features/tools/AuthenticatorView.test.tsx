import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { onAnnounce } from '../../lib/announce';
import { onCopyToClipboard } from '../../lib/clipboard';
import { createFakeApi } from '../../test/fake-api';
import { renderWithApi } from '../../test/renderWithApi';
import VaultApiProvider from '../../api/VaultApiProvider';
import { login, note } from '../../test/records';
import type { LoginPayload, VaultItem } from '../vault/types';
import AuthenticatorView from './AuthenticatorView';

const settle = () => act(async () => {});
const tick = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
// A card is the list entry around its title button.
const titleOf = (title: string) => screen.getByRole('button', { name: title });
const card = (title: string) => titleOf(title).closest('li') as HTMLElement;
const codeOf = (title: string) => card(title).querySelector('[data-slot="code"]')?.textContent;
const secondsOf = (title: string) => card(title).querySelector('[data-slot="seconds-left"]') as HTMLElement;
const barOf = (title: string) => card(title).querySelector('[data-slot="countdown-bar"]') as HTMLElement;

// 13 s into a 30-second step of the clock: the backend's codes hold 17 s more, and the next step begins
// 17 s from now.
const START = Date.UTC(2025, 0, 1, 0, 0, 13);
const TO_NEXT_STEP = 17_000;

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
    vi.setSystemTime(START);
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
    expect(secondsOf('Gmail')).toHaveAttribute('data-countdown', 'waiting');

    await act(async () => calls[0]!.resolve(['123456', 17]));
    // The second request starts only after the first has answered; nothing is shown yet.
    expect(calls.map((c) => c.secret)).toEqual(['AAAA', 'BBBB']);
    expect(codeOf('Gmail')).toBe('--- ---');

    await act(async () => calls[1]!.resolve(['000042', 4]));
    expect(codeOf('Gmail')).toBe('123 456');
    expect(codeOf('GitHub')).toBe('000 042');
    // From here the style sheet counts the seconds down.
    expect(secondsOf('Gmail')).toHaveAttribute('data-countdown', 'running');
    expect(barOf('GitHub')).toHaveAttribute('data-countdown', 'running');
    expect(api.getTotpToken).toHaveBeenCalledTimes(2);
  });

  it('asks again only just after the next 30-second step begins', async () => {
    let code = '111222';
    const { api } = show([gmail, github], createFakeApi({ getTotpToken: async () => [code, 17] }));
    await settle();
    expect(api.getTotpToken).toHaveBeenCalledTimes(2);
    await tick(16_000);
    // Until the step ends the code holds: no request at all.
    expect(api.getTotpToken).toHaveBeenCalledTimes(2);

    code = '333444';
    await tick(TO_NEXT_STEP - 16_000 - 1);
    expect(api.getTotpToken).toHaveBeenCalledTimes(2);
    await tick(100);
    await settle();
    expect(api.getTotpToken).toHaveBeenCalledTimes(4);
    expect(codeOf('Gmail')).toBe('333 444');
    await tick(30_000);
    expect(api.getTotpToken).toHaveBeenCalledTimes(6);
  });

  it('asks again after the step for a code asked for in its last moment and answered after it', async () => {
    const { api, calls } = manualTotp();
    show([gmail], api);
    // The answer, of the old step, lands after the step ended but before the new step's pass.
    await tick(TO_NEXT_STEP + 10);
    await act(async () => calls[0]!.resolve(['111111', 1]));
    expect(codeOf('Gmail')).toBe('111 111');
    await tick(100);
    expect(calls).toHaveLength(2);
    await act(async () => calls[1]!.resolve(['222222', 30]));
    expect(codeOf('Gmail')).toBe('222 222');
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
    expect(secondsOf('Gmail')).toHaveAttribute('data-countdown', 'failed');
    expect(barOf('Gmail').style.width).toBe('0%');
    expect(codeOf('GitHub')).toBe('654 321');
    expect(secondsOf('GitHub')).toHaveAttribute('data-countdown', 'running');
    await tick(5000);
    expect(secondsOf('Gmail')).toHaveTextContent('0s');
  });

  it('shows a failed card again once a pass of a later step succeeds', async () => {
    let fail = true;
    const api = createFakeApi({ getTotpToken: async () => (fail ? Promise.reject('Erro') : ['654321', 30]) });
    show([gmail], api);
    await settle();
    expect(codeOf('Gmail')).toBe('--- ---');
    fail = false;
    await tick(TO_NEXT_STEP + 100);
    await settle();
    expect(codeOf('Gmail')).toBe('654 321');
    expect(secondsOf('Gmail')).toHaveAttribute('data-countdown', 'running');
    expect(secondsOf('Gmail')).not.toHaveClass('text-alert');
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
    await tick(60_000);
    expect(api.getTotpToken).toHaveBeenCalledTimes(1);
    expect(errors).not.toHaveBeenCalled();
  });

  it('never lets an older pass overwrite a newer one', async () => {
    const { api, calls } = manualTotp();
    show([gmail], api);
    await tick(TO_NEXT_STEP + 100);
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
    const said = vi.fn();
    const quiet = onAnnounce(said);
    fireEvent.click(within(card('Gmail')).getByRole('button', { name: 'Copiar código de 6 dígitos' }));
    stop();
    quiet();
    expect(writeText).toHaveBeenCalledWith('123456');
    expect(armed).toHaveBeenCalledTimes(1);
    expect(said).toHaveBeenCalledWith('Código copiado');
    expect(onSelectItem).not.toHaveBeenCalled();
    expect(within(card('Gmail')).getByRole('button', { name: 'Copiado' })).toHaveAttribute('title', 'Copiar código de 6 dígitos');
    expect(within(card('GitHub')).queryByLabelText('Copiado')).not.toBeInTheDocument();
    await tick(2000);
    expect(within(card('Gmail')).queryByLabelText('Copiado')).not.toBeInTheDocument();

    fireEvent.click(card('GitHub').firstElementChild!);
    expect(onSelectItem).toHaveBeenCalledWith(github);
    fireEvent.click(titleOf('Gmail'));
    expect(onSelectItem).toHaveBeenLastCalledWith(gmail);
    expect(onSelectItem).toHaveBeenCalledTimes(2);
  });

  it('keeps the open action and the copy button side by side, not one inside the other', async () => {
    show([gmail], createFakeApi({ getTotpToken: async () => ['123456', 20] }));
    await settle();
    const copy = within(card('Gmail')).getByRole('button', { name: 'Copiar código de 6 dígitos' });
    expect(titleOf('Gmail')).not.toContainElement(copy);
    expect(copy.closest('[role="button"]')).toBeNull();
    expect(titleOf('Gmail')).toHaveTextContent('Gmail');
  });

  it('draws the bar full before the first answer and leaves a running one to the style sheet', async () => {
    const { calls, api } = manualTotp();
    show([gmail], api);
    expect(barOf('Gmail').style.width).toBe('100%');
    expect(barOf('Gmail')).toHaveAttribute('data-countdown', 'waiting');
    await act(async () => calls[0]!.resolve(['123456', 15]));
    expect(barOf('Gmail')).toHaveAttribute('data-countdown', 'running');
    expect(barOf('Gmail').querySelector('.totp-bar-urgent')).not.toBeNull();
  });
});
