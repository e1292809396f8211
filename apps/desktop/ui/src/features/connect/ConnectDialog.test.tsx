import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ConnectSession, ConnectStatus, PairedDeviceInfo } from '../../api/types';
import { createFakeApi, type FakeApi } from '../../test/fake-api';
import { sampleVault } from '../../test/records';
import { renderWithApi } from '../../test/renderWithApi';
import ConnectDialog from './ConnectDialog';
import type { ConnectMode } from './useConnectSession';

// The symbol itself is checked in the browser; here the image only has to carry the link it encodes.
vi.mock('./qr-image', () => ({ qrImage: async (text: string) => `data:image/png;qr,${encodeURIComponent(text)}` }));

const settle = () => act(async () => {});
const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

const phone: PairedDeviceInfo = { device_id: 'd-1', device_name: 'Pixel da Ana', paired_at: 1_700_000_000 };

let made = 0;
const session = (mode: string): ConnectSession => {
  made += 1;
  return {
    session_id: `sessao-${made}`,
    mode,
    mobile_url: `http://127.0.0.1:48520/mobile?mode=${mode}&session=sessao-${made}`,
    approved: false,
    unlocked: false,
    created_at: 1_700_000_000,
  };
};

const status = (sessionId: string, fields: Partial<ConnectStatus> = {}): ConnectStatus => ({
  session_id: sessionId,
  mode: 'pair',
  approved: false,
  unlocked: false,
  expired: false,
  vault: null,
  ...fields,
});

type Deferred<T> = { promise: Promise<T>; resolve: (value: T) => void; reject: (error: unknown) => void };
function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function fakeApi(overrides: Parameters<typeof createFakeApi>[0] = {}): FakeApi {
  return createFakeApi({
    hasPairedDevice: async () => null,
    createConnectSession: async (mode) => session(mode),
    checkConnectStatus: async (id) => status(id),
    ...overrides,
  });
}

async function open(mode: ConnectMode, api: FakeApi = fakeApi()) {
  const onClose = vi.fn();
  const onSuccess = vi.fn();
  const onUnpaired = vi.fn();
  const view = renderWithApi(<ConnectDialog mode={mode} onClose={onClose} onSuccess={onSuccess} onUnpaired={onUnpaired} />, api);
  await settle();
  return { api, onClose, onSuccess, onUnpaired, view };
}

const secondsPill = () => document.querySelector('[data-slot="seconds-left"]')?.textContent;
const qrImage = () => screen.queryByRole('img', { name: 'QR Code Tarvek Connect' });

let writeText: ReturnType<typeof vi.fn>;
beforeEach(() => {
  made = 0;
  vi.useFakeTimers();
  writeText = vi.fn().mockResolvedValue(undefined);
  Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('opening', () => {
  it('shows the loading view until the session arrives, then the link as a QR code with 60 s', async () => {
    const created = deferred<ConnectSession>();
    const api = fakeApi({ createConnectSession: () => created.promise });
    renderWithApi(<ConnectDialog mode="pair" onClose={vi.fn()} onSuccess={vi.fn()} />, api);
    await settle();
    expect(screen.getByText('Criando sessão segura na rede local...')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Copiar link/ })).toBeNull();

    await act(async () => created.resolve(session('pair')));
    expect(api.createConnectSession).toHaveBeenCalledWith('pair');
    expect(screen.getByRole('heading', { name: 'Parear Celular' })).toBeInTheDocument();
    expect(screen.getByText('Mágico')).toBeInTheDocument();
    expect(screen.getByText('Aponte a câmera do seu celular para vincular este aparelho como chave exclusiva do cofre.')).toBeInTheDocument();
    expect(screen.queryByText('Aparelho atualmente vinculado:')).toBeNull();
    expect(qrImage()).toHaveAttribute('src', `data:image/png;qr,${encodeURIComponent('http://127.0.0.1:48520/mobile?mode=pair&session=sessao-1')}`);
    expect(secondsPill()).toBe('60s');
    expect(screen.getByText('Aguardando leitura...')).toBeInTheDocument();
  });

  it('in mode "unlock" without a paired phone creates no session and polls nothing', async () => {
    const { api, onClose } = await open('unlock');
    expect(screen.getByRole('heading', { name: 'Desbloqueio com Celular' })).toBeInTheDocument();
    expect(screen.getByText('Nenhum Celular Pareado')).toBeInTheDocument();
    expect(screen.getByText('Como vincular seu celular:')).toBeInTheDocument();
    await advance(70_000);
    expect(api.createConnectSession).not.toHaveBeenCalled();
    expect(api.checkConnectStatus).not.toHaveBeenCalled();
    expect(screen.getByText('Nenhum Celular Pareado')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Voltar e Digitar Senha Mestra' }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    { name: 'Pixel da Ana', hint: 'Aponte a câmera do celular pareado (Pixel da Ana). Ao confirmar com biometria, o PC abrirá instantaneamente.' },
    { name: '', hint: 'Aponte a câmera do celular pareado (Celular do Dono). Ao confirmar com biometria, o PC abrirá instantaneamente.' },
  ])('in mode "unlock" names the paired phone "$name" in the hint', async ({ name, hint }) => {
    const { api } = await open('unlock', fakeApi({ hasPairedDevice: async () => ({ ...phone, device_name: name }) }));
    expect(api.createConnectSession).toHaveBeenCalledWith('unlock');
    expect(screen.getByText(hint)).toBeInTheDocument();
    expect(screen.getByText('Biometria via celular pareado')).toBeInTheDocument();
    expect(qrImage()).toBeInTheDocument();
  });

  it('in mode "pair" with a paired phone still creates a session and shows the phone', async () => {
    const { api } = await open('pair', fakeApi({ hasPairedDevice: async () => phone }));
    expect(api.createConnectSession).toHaveBeenCalledWith('pair');
    expect(screen.getByText('Aparelho atualmente vinculado:')).toBeInTheDocument();
    expect(screen.getByText('Pixel da Ana')).toBeInTheDocument();
    expect(screen.getByTitle('Desvincular este aparelho')).toBeInTheDocument();
  });

  it('says a failed session request and tries again on request', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const api = fakeApi({ createConnectSession: vi.fn().mockRejectedValueOnce('porta ocupada').mockImplementation(async (mode: string) => session(mode)) });
    await open('pair', api);
    expect(screen.getByRole('alert')).toHaveTextContent('Não foi possível iniciar o Tarvek Connect: porta ocupada');
    expect(error).toHaveBeenCalledWith('Falha ao inicializar sessão do Tarvek Connect:', 'porta ocupada');
    await advance(5_000);
    expect(api.checkConnectStatus).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole('button', { name: 'Tentar Novamente' }));
    await settle();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(qrImage()).toBeInTheDocument();
    expect(secondsPill()).toBe('60s');
  });

  it('in mode "unlock" treats a failed paired-phone check as no paired phone', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { api } = await open('unlock', fakeApi({ hasPairedDevice: () => Promise.reject('sem disco') }));
    expect(screen.getByText('Nenhum Celular Pareado')).toBeInTheDocument();
    expect(api.createConnectSession).not.toHaveBeenCalled();
  });
});

describe('countdown', () => {
  it('counts 60 down to 1 and shows the expired view at the 60th tick, without any status answer', async () => {
    await open('pair', fakeApi({ checkConnectStatus: () => new Promise(() => {}) }));
    await advance(1000);
    expect(secondsPill()).toBe('59s');
    await advance(58_000);
    expect(secondsPill()).toBe('1s');
    await advance(1000);
    expect(screen.getByText('QR Code Expirado')).toBeInTheDocument();
    expect(qrImage()).toBeNull();
  });

  it('starts over with a new session and 60 s from "Gerar Novo QR Code"', async () => {
    const { api } = await open('pair');
    await advance(60_000);
    const polls = api.checkConnectStatus.mock.calls.length;
    await advance(5_000);
    expect(api.checkConnectStatus.mock.calls.length).toBe(polls);

    fireEvent.click(screen.getByRole('button', { name: 'Gerar Novo QR Code' }));
    await settle();
    expect(api.createConnectSession).toHaveBeenCalledTimes(2);
    expect(secondsPill()).toBe('60s');
    expect(qrImage()).toHaveAttribute('src', expect.stringContaining('sessao-2'));
    await advance(1200);
    expect(api.checkConnectStatus).toHaveBeenLastCalledWith('sessao-2');
  });
});

describe('polling', () => {
  it('asks every 1200 ms, without waiting for earlier answers, and goes on after a failed one', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const answers = [deferred<ConnectStatus>(), deferred<ConnectStatus>()];
    let asked = 0;
    const api = fakeApi({ checkConnectStatus: (id) => (asked < 2 ? answers[asked++]!.promise : Promise.resolve(status(id))) });
    await open('pair', api);
    await advance(1199);
    expect(api.checkConnectStatus).not.toHaveBeenCalled();
    await advance(1);
    expect(api.checkConnectStatus).toHaveBeenCalledWith('sessao-1');
    await advance(1200);
    expect(api.checkConnectStatus).toHaveBeenCalledTimes(2);
    await act(async () => answers[0]!.reject('tempo esgotado'));
    expect(warn).toHaveBeenCalledWith('Erro no polling do Connect:', 'tempo esgotado');
    await advance(1200);
    expect(api.checkConnectStatus).toHaveBeenCalledTimes(3);
    expect(qrImage()).toBeInTheDocument();
  });

  it.each([
    { mode: 'pair' as const, flags: { unlocked: true }, ends: false },
    { mode: 'pair' as const, flags: { approved: true }, ends: true },
    { mode: 'unlock' as const, flags: { approved: true }, ends: false },
    { mode: 'unlock' as const, flags: { approved: true, unlocked: true }, ends: true },
  ])('in mode "$mode" a status with $flags ends the wait: $ends', async ({ mode, flags, ends }) => {
    const api = fakeApi({ hasPairedDevice: async () => phone, checkConnectStatus: async (id) => status(id, flags) });
    const { onSuccess } = await open(mode, api);
    await advance(1200);
    await advance(5_000);
    if (ends) {
      expect(screen.getByText(mode === 'pair' ? 'Celular Pareado com Sucesso!' : 'Biometria Confirmada!')).toBeInTheDocument();
      expect(api.checkConnectStatus).toHaveBeenCalledTimes(1);
      expect(onSuccess).toHaveBeenCalledTimes(1);
    } else {
      expect(qrImage()).toBeInTheDocument();
      expect(onSuccess).not.toHaveBeenCalled();
    }
  });

  it('in mode "pair" reports success after 1200 ms, with nothing', async () => {
    const { onSuccess } = await open('pair', fakeApi({ checkConnectStatus: async (id) => status(id, { approved: true, vault: sampleVault() }) }));
    await advance(1200);
    expect(screen.getByText('Seu smartphone agora é a chave de desbloqueio deste computador.')).toBeInTheDocument();
    await advance(1199);
    expect(onSuccess).not.toHaveBeenCalled();
    await advance(1);
    expect(onSuccess).toHaveBeenCalledTimes(1);
    expect(onSuccess.mock.calls[0]).toEqual([]);
  });

  it.each([
    { name: 'the vault it carried', vault: sampleVault(), args: [sampleVault()] },
    { name: 'nothing when it carried none', vault: null, args: [] },
  ])('in mode "unlock" hands over $name after 1000 ms', async ({ vault, args }) => {
    const api = fakeApi({ hasPairedDevice: async () => phone, checkConnectStatus: async (id) => status(id, { approved: true, unlocked: true, vault }) });
    const { onSuccess } = await open('unlock', api);
    await advance(1200);
    expect(screen.getByText('Seu cofre foi descriptografado e liberado com sucesso.')).toBeInTheDocument();
    await advance(999);
    expect(onSuccess).not.toHaveBeenCalled();
    await advance(1);
    expect(onSuccess.mock.calls).toEqual([args]);
  });

  it('shows the expired view for a status that reports the session expired, and stops polling', async () => {
    const { api } = await open('pair', fakeApi({ checkConnectStatus: async (id) => status(id, { expired: true, approved: true }) }));
    await advance(1200);
    expect(screen.getByText('QR Code Expirado')).toBeInTheDocument();
    await advance(6000);
    expect(api.checkConnectStatus).toHaveBeenCalledTimes(1);
  });
});

describe('late and repeated answers', () => {
  it('reports a success once, however many answers say so', async () => {
    const answers = [deferred<ConnectStatus>(), deferred<ConnectStatus>(), deferred<ConnectStatus>()];
    let asked = 0;
    const { onSuccess } = await open('pair', fakeApi({ checkConnectStatus: () => answers[asked++]!.promise }));
    await advance(3600);
    expect(asked).toBe(3);
    await act(async () => answers[2]!.resolve(status('sessao-1', { approved: true })));
    await act(async () => answers[0]!.resolve(status('sessao-1', { approved: true })));
    await act(async () => answers[1]!.resolve(status('sessao-1', { expired: true })));
    await advance(5000);
    expect(onSuccess).toHaveBeenCalledTimes(1);
    expect(screen.getByText('Celular Pareado com Sucesso!')).toBeInTheDocument();
  });

  it('never lets an earlier session\'s late answer end the new QR view', async () => {
    const late = deferred<ConnectStatus>();
    let first = true;
    const { onSuccess } = await open(
      'pair',
      fakeApi({
        checkConnectStatus: (id) => {
          if (!first) return Promise.resolve(status(id));
          first = false;
          return late.promise;
        },
      }),
    );
    await advance(60_000);
    expect(screen.getByText('QR Code Expirado')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Gerar Novo QR Code' }));
    await settle();
    await act(async () => late.resolve(status('sessao-1', { expired: true })));
    expect(qrImage()).toHaveAttribute('src', expect.stringContaining('sessao-2'));
    expect(screen.queryByText('QR Code Expirado')).toBeNull();
    expect(onSuccess).not.toHaveBeenCalled();
  });

  it('ignores an approval that arrives after the countdown expired the view', async () => {
    const late = deferred<ConnectStatus>();
    let first = true;
    const api = fakeApi({
      checkConnectStatus: (id) => {
        if (!first) return new Promise<ConnectStatus>(() => status(id));
        first = false;
        return late.promise;
      },
    });
    const { onSuccess } = await open('pair', api);
    await advance(60_000);
    await act(async () => late.resolve(status('sessao-1', { approved: true })));
    await advance(2000);
    expect(screen.getByText('QR Code Expirado')).toBeInTheDocument();
    expect(onSuccess).not.toHaveBeenCalled();
  });

  it('ignores an answer that arrives after the dialog closed', async () => {
    const late = deferred<ConnectStatus>();
    const { onSuccess, view } = await open('pair', fakeApi({ checkConnectStatus: () => late.promise }));
    await advance(1200);
    view.unmount();
    await act(async () => late.resolve(status('sessao-1', { approved: true })));
    await advance(5000);
    expect(onSuccess).not.toHaveBeenCalled();
  });

  it('still reports a success whose pause was under way when the dialog closed', async () => {
    const api = fakeApi({ hasPairedDevice: async () => phone, checkConnectStatus: async (id) => status(id, { unlocked: true, vault: sampleVault() }) });
    const { onSuccess, view } = await open('unlock', api);
    await advance(1200);
    view.unmount();
    await advance(1000);
    expect(onSuccess).toHaveBeenCalledTimes(1);
    expect(onSuccess).toHaveBeenCalledWith(sampleVault());
  });

  it('stops both timers when closed', async () => {
    const { api, view } = await open('pair');
    view.unmount();
    await advance(10_000);
    expect(api.checkConnectStatus).not.toHaveBeenCalled();
  });
});

describe('copying the link', () => {
  it('copies the phone link and shows "Link Copiado!" for 2 s', async () => {
    await open('pair');
    fireEvent.click(screen.getByRole('button', { name: 'Copiar link direto para o celular' }));
    expect(writeText).toHaveBeenCalledWith('http://127.0.0.1:48520/mobile?mode=pair&session=sessao-1');
    expect(screen.getByRole('button', { name: 'Link Copiado!' })).toBeInTheDocument();
    await advance(2000);
    expect(screen.getByRole('button', { name: 'Copiar link direto para o celular' })).toBeInTheDocument();
  });
});

describe('unpairing', () => {
  const unpairButton = () => screen.getByRole('button', { name: 'Desvincular' });

  it('changes nothing when the confirmation is refused', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const { api, onUnpaired } = await open('pair', fakeApi({ hasPairedDevice: async () => phone }));
    fireEvent.click(unpairButton());
    expect(confirm).toHaveBeenCalledWith('Deseja realmente desvincular o celular cadastrado? Ele não poderá mais desbloquear o computador.');
    await settle();
    expect(api.unpairDevice).not.toHaveBeenCalled();
    expect(onUnpaired).not.toHaveBeenCalled();
    expect(screen.getByText('Pixel da Ana')).toBeInTheDocument();
  });

  it('on consent removes the phone, tells the shell and starts a fresh session', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    let device: PairedDeviceInfo | null = phone;
    const api = fakeApi({ hasPairedDevice: async () => device, unpairDevice: async () => void (device = null) });
    const { onUnpaired } = await open('pair', api);
    fireEvent.click(unpairButton());
    await settle();
    expect(api.unpairDevice).toHaveBeenCalledTimes(1);
    expect(onUnpaired).toHaveBeenCalledTimes(1);
    expect(api.createConnectSession).toHaveBeenCalledTimes(2);
    expect(screen.queryByText('Aparelho atualmente vinculado:')).toBeNull();
    expect(qrImage()).toHaveAttribute('src', expect.stringContaining('sessao-2'));
  });

  it('keeps the phone and the session when unpairing fails, with an alert', async () => {
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const failed = deferred<void>();
    const api = fakeApi({ hasPairedDevice: async () => phone, unpairDevice: () => failed.promise });
    const { onUnpaired } = await open('pair', api);
    fireEvent.click(unpairButton());
    await settle();
    expect(unpairButton()).toBeDisabled();
    await act(async () => failed.reject('Permissão negada (os error 13)'));
    expect(alert).toHaveBeenCalledWith('Erro ao desvincular aparelho.');
    expect(onUnpaired).not.toHaveBeenCalled();
    expect(unpairButton()).toBeEnabled();
    expect(screen.getByText('Pixel da Ana')).toBeInTheDocument();
    expect(api.createConnectSession).toHaveBeenCalledTimes(1);
    expect(qrImage()).toHaveAttribute('src', expect.stringContaining('sessao-1'));
  });
});
