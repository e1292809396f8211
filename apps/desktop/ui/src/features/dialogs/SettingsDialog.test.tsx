import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { PairedDeviceInfo } from '../../api/types';
import type { VaultApi } from '../../api/vault-api';
import { createFakeApi } from '../../test/fake-api';
import { renderWithApi } from '../../test/renderWithApi';
import SettingsDialog, { UNPAIR_CONFIRMATION } from './SettingsDialog';

const settle = () => act(async () => {});
const phone: PairedDeviceInfo = { device_id: 'd1', device_name: 'iPhone da Ana', paired_at: 1_700_000_000 };

async function setup(overrides: Partial<VaultApi> = {}, autoLockMinutes = 5) {
  const api = createFakeApi(overrides);
  const props = { onClose: vi.fn(), onChangeAutoLock: vi.fn(), onOpenConnect: vi.fn(), onUnpaired: vi.fn() };
  renderWithApi(<SettingsDialog {...props} autoLockMinutes={autoLockMinutes} vaultName="Casa" />, api);
  await settle();
  return { api, ...props };
}

const marked = (group: string) =>
  within(screen.getByRole('group', { name: group }))
    .getAllByRole('button')
    .filter((b) => b.getAttribute('aria-pressed') === 'true')
    .map((b) => b.textContent);

afterEach(() => {
  vi.useRealTimers();
});

describe('SettingsDialog preferences', () => {
  it.each([
    { stored: null, autoLock: 5, lockMark: ['5 min'], clipMark: ['30 seg'] },
    { stored: '', autoLock: 5, lockMark: ['5 min'], clipMark: ['30 seg'] },
    { stored: '0', autoLock: 1, lockMark: ['1 min'], clipMark: ['Desativar'] },
    { stored: '60', autoLock: 30, lockMark: ['30 min'], clipMark: ['60 seg'] },
    { stored: '45', autoLock: 7, lockMark: [], clipMark: [] },
    { stored: 'abc', autoLock: 5, lockMark: ['5 min'], clipMark: ['30 seg'] },
  ])('marks $lockMark and $clipMark for a stored clipboard time of $stored', async ({ stored, autoLock, lockMark, clipMark }) => {
    if (stored !== null) localStorage.setItem('tarvek_clipboard_seconds', stored);
    await setup({}, autoLock);
    expect(marked('Bloqueio automático')).toEqual(lockMark);
    expect(marked('Limpeza da Área de Transferência')).toEqual(clipMark);
  });

  it('stores each choice as its number, tells the shell the auto-lock time and shows the saved notice for 2 s', async () => {
    vi.useFakeTimers();
    const { onChangeAutoLock } = await setup();
    fireEvent.click(screen.getByRole('button', { name: '1 min' }));
    expect(onChangeAutoLock).toHaveBeenCalledWith(1);
    expect(localStorage.getItem('tarvek_autolock_minutes')).toBe('1');
    expect(screen.getByText('Preferências salvas!')).toBeInTheDocument();

    await act(async () => void vi.advanceTimersByTime(1500));
    fireEvent.click(screen.getByRole('button', { name: 'Desativar' }));
    expect(localStorage.getItem('tarvek_clipboard_seconds')).toBe('0');
    expect(marked('Limpeza da Área de Transferência')).toEqual(['Desativar']);
    // The first choice's timer ends first and hides the notice.
    await act(async () => void vi.advanceTimersByTime(600));
    expect(screen.queryByText('Preferências salvas!')).toBeNull();
  });
});

describe('SettingsDialog paired phone', () => {
  it('says it is checking until the answer comes', async () => {
    let answer!: (device: PairedDeviceInfo | null) => void;
    await setup({ hasPairedDevice: () => new Promise((r) => (answer = r)) });
    expect(screen.getByText('Verificando dispositivos...')).toBeInTheDocument();
    await act(async () => answer(phone));
    expect(screen.getByText('iPhone da Ana')).toBeInTheDocument();
    expect(screen.getByText('Pareado com sucesso para Face ID / Digital')).toBeInTheDocument();
  });

  it('offers pairing when the check fails, closing the settings before opening the phone dialog', async () => {
    const { onClose, onOpenConnect } = await setup({ hasPairedDevice: async () => Promise.reject('falhou') });
    expect(screen.getByText('Nenhum celular conectado.')).toBeInTheDocument();
    const order: string[] = [];
    onClose.mockImplementation(() => order.push('close'));
    onOpenConnect.mockImplementation(() => order.push('connect'));
    fireEvent.click(screen.getByRole('button', { name: 'Parear Celular' }));
    expect(order).toEqual(['close', 'connect']);
  });

  it.each([
    { case: 'refused', consent: false, unpair: async () => undefined, sent: 0, removed: false },
    { case: 'accepted', consent: true, unpair: async () => undefined, sent: 1, removed: true },
    { case: 'failing', consent: true, unpair: async () => Promise.reject('Erro de I/O'), sent: 1, removed: false },
  ])('removing the phone: $case', async ({ consent, unpair, sent, removed }) => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(consent);
    const { api, onUnpaired } = await setup({ hasPairedDevice: async () => phone, unpairDevice: unpair });
    fireEvent.click(screen.getByRole('button', { name: 'Desconectar celular' }));
    await settle();
    expect(confirm).toHaveBeenCalledWith(UNPAIR_CONFIRMATION);
    expect(api.unpairDevice).toHaveBeenCalledTimes(sent);
    expect(onUnpaired).toHaveBeenCalledTimes(removed ? 1 : 0);
    expect(screen.queryByText('iPhone da Ana') === null).toBe(removed);
    expect(screen.queryByRole('button', { name: 'Parear Celular' }) !== null).toBe(removed);
  });

  it('shows the vault rows', async () => {
    await setup();
    expect(screen.getByText('Nome do Cofre:').nextSibling).toHaveTextContent('Casa');
    expect(screen.getByText('AES-256-GCM / Argon2id')).toBeInTheDocument();
    expect(screen.getByText('Local (Zero-Knowledge)')).toBeInTheDocument();
  });
});
