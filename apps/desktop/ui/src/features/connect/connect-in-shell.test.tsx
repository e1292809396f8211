// The phone dialog as the shell shows it: where it opens, in which mode, and what each success does.
import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import AppRoot from '../../app/AppRoot';
import type { ConnectStatus, PairedDeviceInfo, Vault } from '../../api/types';
import { createFakeApi, type FakeApi } from '../../test/fake-api';
import { loginItem, sampleVault } from '../../test/records';
import { renderWithApi } from '../../test/renderWithApi';

vi.mock('./qr-image', () => ({ qrImage: async (text: string) => `data:image/png;qr,${encodeURIComponent(text)}` }));

const settle = () => act(async () => {});
const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

const phone: PairedDeviceInfo = { device_id: 'd-1', device_name: 'Pixel da Ana', paired_at: 1_700_000_000 };
const phoneVault: Vault = sampleVault([loginItem('5d1c3a52-8f0e-4c1b-9a57-6f1f3a0b2c11', 'Banco pelo Celular')]);

type Backend = { paired: PairedDeviceInfo | null; status: Partial<ConnectStatus> };

function fakeBackend(backend: Backend): FakeApi {
  let made = 0;
  return createFakeApi({
    hasPairedDevice: async () => backend.paired,
    unpairDevice: async () => void (backend.paired = null),
    createConnectSession: async (mode) => {
      made += 1;
      return { session_id: `s-${made}`, mode, mobile_url: `http://127.0.0.1:48520/mobile?mode=${mode}&session=s-${made}`, approved: false, unlocked: false, created_at: 0 };
    },
    checkConnectStatus: async (id) => ({ session_id: id, mode: '', approved: false, unlocked: false, expired: false, vault: null, ...backend.status }),
  });
}

async function start(api: FakeApi) {
  renderWithApi(<AppRoot />, api);
  await settle();
}

async function unlockWithPassword() {
  fireEvent.change(screen.getByLabelText('Digite sua Senha Mestra para Desbloquear'), { target: { value: 'senha-mestra' } });
  fireEvent.click(screen.getByRole('button', { name: 'Desbloquear Cofre' }));
  await settle();
}

const dialog = () => screen.queryByRole('dialog');
const lockScreen = () => screen.queryByLabelText('Digite sua Senha Mestra para Desbloquear') !== null;

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('pairing from the main layout', () => {
  it.each([
    { place: 'the sidebar entry', open: () => fireEvent.click(screen.getByRole('button', { name: 'Tarvek Connect Celular' })) },
    { place: 'the dashboard tile', open: () => fireEvent.click(screen.getByRole('button', { name: /Tarvek Connect \(Wi-Fi\)/ })) },
  ])('opens in mode "pair" from $place and reports the pairing with its notice', async ({ open }) => {
    const backend: Backend = { paired: null, status: {} };
    const api = fakeBackend(backend);
    await start(api);
    await unlockWithPassword();
    open();
    await settle();
    expect(within(dialog()!).getByRole('heading', { name: 'Parear Celular' })).toBeInTheDocument();
    expect(api.createConnectSession).toHaveBeenCalledWith('pair');

    backend.status = { approved: true };
    await advance(1200);
    expect(screen.getByText('Celular Pareado com Sucesso!')).toBeInTheDocument();
    await advance(1200);
    expect(dialog()).toBeNull();
    expect(screen.getByRole('status')).toHaveTextContent('✨ Celular pareado com sucesso!');
    expect(screen.getByText('Celular Pareado (Wi-Fi)')).toBeInTheDocument();
    // Untimed: it stays until another notice takes its place.
    await advance(60_000);
    expect(screen.getByRole('status')).toHaveTextContent('✨ Celular pareado com sucesso!');
  });

  it('opens in mode "pair" from the settings dialog, which closes', async () => {
    const api = fakeBackend({ paired: null, status: {} });
    await start(api);
    await unlockWithPassword();
    fireEvent.click(screen.getByRole('button', { name: 'Configurações Segurança' }));
    await settle();
    fireEvent.click(within(dialog()!).getByRole('button', { name: 'Parear Celular' }));
    await settle();
    expect(screen.getAllByRole('dialog')).toHaveLength(1);
    expect(within(dialog()!).getByRole('heading', { name: 'Parear Celular' })).toBeInTheDocument();
    expect(api.createConnectSession).toHaveBeenCalledWith('pair');
  });

  it('tells the dashboard when the phone is unpaired in the dialog', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    await start(fakeBackend({ paired: phone, status: {} }));
    await unlockWithPassword();
    expect(screen.getByText('Celular Pareado (Wi-Fi)')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Tarvek Connect Celular' }));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Desvincular' }));
    await settle();
    expect(screen.queryByText('Celular Pareado (Wi-Fi)')).toBeNull();
    expect(within(dialog()!).queryByText('Aparelho atualmente vinculado:')).toBeNull();
  });

  it('shows again over the lock screen, in mode "unlock", when the vault locks while it is open', async () => {
    const api = fakeBackend({ paired: phone, status: {} });
    await start(api);
    await unlockWithPassword();
    fireEvent.click(screen.getByRole('button', { name: 'Tarvek Connect Celular' }));
    await settle();
    fireEvent.click(screen.getAllByRole('button', { name: /Bloquear Cofre/ })[0]!);
    await settle();
    expect(lockScreen()).toBe(true);
    expect(within(dialog()!).getByRole('heading', { name: 'Desbloqueio com Celular' })).toBeInTheDocument();
    expect(api.createConnectSession.mock.calls).toEqual([['pair'], ['unlock']]);
  });
});

describe('unlocking from the lock screen', () => {
  const openFromLockScreen = async () => {
    fireEvent.click(screen.getByRole('button', { name: 'Desbloquear com Celular (Face ID)' }));
    await settle();
  };

  it('opens the vault the phone unlocked, without an unlock command, with its notice', async () => {
    const backend: Backend = { paired: phone, status: {} };
    const api = fakeBackend(backend);
    await start(api);
    await openFromLockScreen();
    expect(lockScreen()).toBe(true);
    expect(within(dialog()!).getByRole('heading', { name: 'Desbloqueio com Celular' })).toBeInTheDocument();
    expect(api.createConnectSession).toHaveBeenCalledWith('unlock');

    backend.status = { approved: true, unlocked: true, vault: phoneVault };
    await advance(1200);
    expect(screen.getByText('Biometria Confirmada!')).toBeInTheDocument();
    await advance(1000);
    expect(lockScreen()).toBe(false);
    expect(dialog()).toBeNull();
    expect(screen.getByRole('status')).toHaveTextContent('✨ Desbloqueado com Reconhecimento Facial!');
    expect(screen.getByText('Casa')).toBeInTheDocument();
    expect(api.unlockVault).not.toHaveBeenCalled();
  });

  it('keeps the lock screen when the status carried no vault, the notice waiting for the main layout', async () => {
    const backend: Backend = { paired: phone, status: { approved: true, unlocked: true, vault: null } };
    await start(fakeBackend(backend));
    await openFromLockScreen();
    await advance(2200);
    expect(dialog()).toBeNull();
    expect(lockScreen()).toBe(true);
    expect(screen.queryByText('✨ Celular autorizado com sucesso!')).toBeNull();
    expect(screen.getByRole('status')).toBeEmptyDOMElement();
    await unlockWithPassword();
    expect(screen.getByText('✨ Celular autorizado com sucesso!')).toBeInTheDocument();
    expect(screen.getByRole('status')).toHaveTextContent('✨ Celular autorizado com sucesso!');
  });

  it('closes from the no-phone view and leaves the password form', async () => {
    await start(fakeBackend({ paired: null, status: {} }));
    await openFromLockScreen();
    fireEvent.click(screen.getByRole('button', { name: 'Voltar e Digitar Senha Mestra' }));
    expect(dialog()).toBeNull();
    expect(lockScreen()).toBe(true);
  });
});
