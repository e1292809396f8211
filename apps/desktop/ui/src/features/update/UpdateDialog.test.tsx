import { act, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { UpdateInfo } from '../../api/types';
import VaultApiProvider from '../../api/VaultApiProvider';
import { createFakeApi } from '../../test/fake-api';
import { renderWithApi } from '../../test/renderWithApi';
import UpdateDialog from './UpdateDialog';
import { INSTALL_ANSWER_LIMIT_MS, INSTALL_TIMED_OUT } from './useUpdateFlow';

const info = (over: Partial<UpdateInfo> = {}): UpdateInfo => ({
  current_version: '1.0.2',
  latest_version: '1.0.3',
  has_update: true,
  download_url: 'https://updates.example/downloads/Tarvek-Passwords-Setup.exe',
  release_date: '2026-09-12',
  ...over,
});

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function renderDialog(initialInfo: UpdateInfo | null, api = createFakeApi()) {
  const onClose = vi.fn();
  const view = renderWithApi(<UpdateDialog initialInfo={initialInfo} onClose={onClose} />, api);
  const rerender = (next: UpdateInfo | null) =>
    view.rerender(
      <VaultApiProvider api={api}>
        <UpdateDialog initialInfo={next} onClose={onClose} />
      </VaultApiProvider>,
    );
  return { api, onClose, rerender, user: userEvent.setup({ delay: null }) };
}

const closeButton = () => screen.getByRole('button', { name: 'Fechar' });

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('opening', () => {
  it('shows the silent check\'s newer version at once, without a request', () => {
    const { api } = renderDialog(info());
    expect(screen.getByText('Nova versão encontrada!')).toBeInTheDocument();
    expect(screen.getByText('v1.0.2')).toBeInTheDocument();
    expect(screen.getByText('v1.0.3')).toBeInTheDocument();
    expect(screen.getByText('Atualização de segurança dos motores de criptografia e wipe_key')).toBeInTheDocument();
    expect(screen.getByText('Lançamento: 2026-09-12')).toBeInTheDocument();
    expect(api.checkAppUpdate).not.toHaveBeenCalled();
  });

  it('says in the available phase when this copy cannot replace itself', () => {
    const blocked = 'A pasta do programa (/usr/local/bin) não permite gravação, então esta cópia não pode se atualizar sozinha.';
    renderDialog(info({ install_blocked: blocked }));
    expect(screen.getByText('Nova versão encontrada!')).toBeInTheDocument();
    expect(screen.getByRole('note')).toHaveTextContent(blocked);
  });

  it('shows no such note when the program can be replaced', () => {
    renderDialog(info({ install_blocked: null }));
    expect(screen.queryByRole('note')).not.toBeInTheDocument();
  });

  it('lets has_update alone decide', () => {
    renderDialog(info({ latest_version: '9.9.9', has_update: false, release_date: null }));
    expect(screen.getByText('Seu sistema está 100% atualizado!')).toBeInTheDocument();
    expect(screen.getByText('v1.0.2')).toBeInTheDocument();
    expect(screen.queryByText(/Lançamento:/)).not.toBeInTheDocument();
  });

  it('checks once when the silent check has no answer, and shows its result', async () => {
    const answer = deferred<UpdateInfo>();
    const api = createFakeApi({ checkAppUpdate: () => answer.promise });
    renderDialog(null, api);
    expect(screen.getByText('Consultando a nuvem Tarvek...')).toBeInTheDocument();
    expect(screen.getByRole('status')).toHaveTextContent('Consultando a nuvem Tarvek...');
    expect(api.checkAppUpdate).toHaveBeenCalledTimes(1);
    await act(async () => answer.resolve(info({ has_update: false })));
    expect(screen.getByText('Seu sistema está 100% atualizado!')).toBeInTheDocument();
  });

  it('takes a later info from the silent check from any phase', async () => {
    const api = createFakeApi({ checkAppUpdate: () => new Promise<UpdateInfo>(() => undefined) });
    const { rerender } = renderDialog(null, api);
    rerender(info());
    expect(screen.getByText('Nova versão encontrada!')).toBeInTheDocument();
  });
});

describe('check', () => {
  it('shows the command\'s error text, and retries with "Tentar Novamente"', async () => {
    const api = createFakeApi({
      checkAppUpdate: vi
        .fn()
        .mockRejectedValueOnce('Falha ao conectar ao servidor de atualizações: timeout')
        .mockResolvedValueOnce(info({ has_update: false })),
    });
    const { user } = renderDialog(null, api);
    expect(await screen.findByText('Falha na verificação de atualização')).toBeInTheDocument();
    expect(screen.getByRole('alert')).toHaveTextContent('Falha ao conectar ao servidor de atualizações: timeout');
    expect(console.error).toHaveBeenCalledWith('Falha ao verificar atualizações:', 'Falha ao conectar ao servidor de atualizações: timeout');
    await user.click(screen.getByRole('button', { name: /Tentar Novamente/ }));
    expect(await screen.findByText('Seu sistema está 100% atualizado!')).toBeInTheDocument();
    expect(api.checkAppUpdate).toHaveBeenCalledTimes(2);
  });

  it('falls back to a fixed text when the failure carries none', async () => {
    renderDialog(null, createFakeApi({ checkAppUpdate: () => Promise.reject(undefined) }));
    expect(await screen.findByText('Não foi possível conectar ao servidor de atualizações.')).toBeInTheDocument();
  });

  it('"Verificar Novamente" checks again and "Concluído" closes', async () => {
    const { api, onClose, user } = renderDialog(info({ has_update: false }));
    await user.click(screen.getByRole('button', { name: /Verificar Novamente/ }));
    expect(api.checkAppUpdate).toHaveBeenCalledTimes(1);
    await user.click(await screen.findByRole('button', { name: 'Concluído' }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('opens the downloads page in the browser without changing the phase', async () => {
    const { api, user } = renderDialog(info());
    await user.click(screen.getByRole('button', { name: /Site de Downloads/ }));
    expect(api.openExternalUrl).toHaveBeenCalledWith('https://updates.tarvek.com/downloads');
    expect(screen.getByText('Nova versão encontrada!')).toBeInTheDocument();
  });
});

describe('installation', () => {
  it('installs the shown address, locks the close button and stays until the program ends', async () => {
    const api = createFakeApi({ installAppUpdate: () => new Promise<void>(() => undefined) });
    const { onClose, user } = renderDialog(info(), api);
    await user.click(screen.getByRole('button', { name: /Atualizar e Reiniciar Agora/ }));
    expect(api.installAppUpdate).toHaveBeenCalledWith('https://updates.example/downloads/Tarvek-Passwords-Setup.exe');
    expect(screen.getByText('Baixando e preparando atualização...')).toBeInTheDocument();
    expect(screen.getByRole('progressbar')).toBeInTheDocument();
    expect(closeButton()).toBeDisabled();
    await user.click(closeButton());
    expect(onClose).not.toHaveBeenCalled();
  });

  it('shows a failed installation with its own text', async () => {
    const api = createFakeApi({ installAppUpdate: () => Promise.reject('O arquivo baixado parece corrompido ou incompleto.') });
    const { user } = renderDialog(info(), api);
    await user.click(screen.getByRole('button', { name: /Atualizar e Reiniciar Agora/ }));
    const box = (await screen.findByText('Falha na verificação de atualização')).parentElement!;
    expect(within(box).getByText('O arquivo baixado parece corrompido ou incompleto.')).toBeInTheDocument();
    expect(console.error).toHaveBeenCalledWith('Erro ao instalar atualização:', 'O arquivo baixado parece corrompido ou incompleto.');
    expect(closeButton()).toBeEnabled();
  });

  it('falls back to a fixed text when the installation fails without one', async () => {
    const { user } = renderDialog(info(), createFakeApi({ installAppUpdate: () => Promise.reject(null) }));
    await user.click(screen.getByRole('button', { name: /Atualizar e Reiniciar Agora/ }));
    expect(await screen.findByText('Falha ao baixar ou aplicar a atualização.')).toBeInTheDocument();
  });

  it('keeps downloading when the silent check\'s info changes meanwhile', async () => {
    const api = createFakeApi({ installAppUpdate: () => new Promise<void>(() => undefined) });
    const { rerender, user } = renderDialog(info(), api);
    await user.click(screen.getByRole('button', { name: /Atualizar e Reiniciar Agora/ }));
    rerender(info({ latest_version: '1.0.4' }));
    expect(screen.getByText('Baixando e preparando atualização...')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Atualizar e Reiniciar Agora/ })).not.toBeInTheDocument();
    expect(api.installAppUpdate).toHaveBeenCalledTimes(1);
  });

  it('shows the error phase when the installation never answers', async () => {
    vi.useFakeTimers();
    const api = createFakeApi({ installAppUpdate: () => new Promise<void>(() => undefined) });
    renderDialog(info(), api);
    act(() => screen.getByRole('button', { name: /Atualizar e Reiniciar Agora/ }).click());
    await act(async () => vi.advanceTimersByTime(INSTALL_ANSWER_LIMIT_MS - 1));
    expect(screen.getByText('Baixando e preparando atualização...')).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTime(1));
    expect(screen.getByText(INSTALL_TIMED_OUT)).toBeInTheDocument();
    expect(closeButton()).toBeEnabled();
  });
});
