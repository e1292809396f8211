import { act, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import UnlockScreen from './UnlockScreen';
import { createFakeApi } from '../../test/fake-api';
import { sampleVault } from '../../test/records';
import { renderWithApi } from '../../test/renderWithApi';

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function renderCreate(api = createFakeApi()) {
  const onUnlocked = vi.fn();
  renderWithApi(<UnlockScreen isNewUser onUnlocked={onUnlocked} onOpenConnect={vi.fn()} onOpenUpdate={vi.fn()} />, api);
  return { api, onUnlocked, user: userEvent.setup({ delay: null }) };
}

const fields = () => ({
  name: screen.getByLabelText('Nome do Cofre'),
  password: screen.getByLabelText('Crie sua Senha Mestra *'),
  confirmation: screen.getByLabelText('Confirme a Senha Mestra *'),
});

describe('create form', () => {
  const LENGTH = 'A senha mestra deve ter pelo menos 6 caracteres.';
  const MISMATCH = 'As senhas não coincidem. Verifique a digitação.';
  it.each([
    { name: '5 characters are refused', vaultName: '', password: '12345', confirmation: '12345', message: LENGTH, sent: null },
    { name: 'both wrong shows only the length message', vaultName: '', password: '123', confirmation: 'xyz', message: LENGTH, sent: null },
    { name: 'a mismatch is refused', vaultName: '', password: '123456', confirmation: '123457', message: MISMATCH, sent: null },
    { name: 'a trailing blank counts in the comparison', vaultName: '', password: '123456', confirmation: '123456 ', message: MISMATCH, sent: null },
    { name: 'exactly 6 characters are accepted', vaultName: '', password: '123456', confirmation: '123456', message: null, sent: ['Meu Cofre', '123456'] },
    { name: 'six blanks are a password, sent as typed', vaultName: 'Casa', password: '      ', confirmation: '      ', message: null, sent: ['Casa', '      '] },
    { name: 'a blank name becomes Meu Cofre', vaultName: '   ', password: 'abcdef', confirmation: 'abcdef', message: null, sent: ['Meu Cofre', 'abcdef'] },
    { name: 'the name is trimmed', vaultName: ' Casa ', password: 'abcdef', confirmation: 'abcdef', message: null, sent: ['Casa', 'abcdef'] },
  ])('$name', async ({ vaultName, password, confirmation, message, sent }) => {
    const { api, onUnlocked, user } = renderCreate();
    const f = fields();
    if (vaultName) await user.type(f.name, vaultName);
    await user.type(f.password, password);
    if (confirmation) await user.type(f.confirmation, confirmation);
    await user.click(screen.getByRole('button', { name: 'Criar Cofre' }));
    if (message) {
      expect(screen.getByRole('alert')).toHaveTextContent(message);
      expect(api.createVault).not.toHaveBeenCalled();
    } else {
      expect(api.createVault).toHaveBeenCalledWith(...(sent ?? []));
      expect(onUnlocked).toHaveBeenCalledWith(expect.objectContaining({ name: sent?.[0] }));
      expect(screen.queryByRole('alert')).toBeNull();
    }
  });

  it.each([
    { failure: 'Falha de E/S: disco cheio', text: 'Erro ao criar cofre: Falha de E/S: disco cheio' },
    { failure: '', text: 'Erro ao criar cofre: Falha desconhecida' },
    { failure: undefined, text: 'Erro ao criar cofre: Falha desconhecida' },
  ])('shows the failure "$failure" and keeps the fields', async ({ failure, text }) => {
    const api = createFakeApi({ createVault: () => Promise.reject(failure) });
    const { onUnlocked, user } = renderCreate(api);
    await user.type(fields().password, 'abcdef');
    await user.type(fields().confirmation, 'abcdef');
    await user.keyboard('{Enter}');
    expect(await screen.findByRole('alert')).toHaveTextContent(text);
    expect(fields().password).toHaveValue('abcdef');
    expect(onUnlocked).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Criar Cofre' })).toBeEnabled();
  });

  it('is busy while the vault is being created', async () => {
    const pending = deferred<ReturnType<typeof sampleVault>>();
    const api = createFakeApi({ createVault: () => pending.promise });
    const { user } = renderCreate(api);
    await user.type(fields().password, 'abcdef');
    await user.type(fields().confirmation, 'abcdef');
    await user.click(screen.getByRole('button', { name: 'Criar Cofre' }));
    const busy = screen.getByRole('button', { name: 'Criando Escudo Criptográfico...' });
    expect(busy).toBeDisabled();
    await user.keyboard('{Enter}');
    expect(api.createVault).toHaveBeenCalledTimes(1);
    await act(async () => pending.resolve(sampleVault()));
  });

  it('shows the new password but never the confirmation', async () => {
    const { user } = renderCreate();
    await user.click(screen.getByRole('button', { name: 'Mostrar senha' }));
    expect(fields().password).toHaveAttribute('type', 'text');
    expect(fields().confirmation).toHaveAttribute('type', 'password');
    expect(screen.getAllByRole('button', { name: /senha/ })).toHaveLength(1);
    await user.click(screen.getByRole('button', { name: 'Ocultar senha' }));
    expect(fields().password).toHaveAttribute('type', 'password');
  });

  it('names the zero-knowledge promise and offers no phone unlock', () => {
    renderCreate();
    expect(screen.getByText('Proteção com criptografia Zero-Knowledge de nível militar')).toBeInTheDocument();
    expect(screen.getByText('Arquitetura Zero-Knowledge:').parentElement).toHaveTextContent(
      'Arquitetura Zero-Knowledge: A sua senha mestra nunca sai deste computador. Guarde-a com carinho!',
    );
    expect(screen.queryByRole('button', { name: 'Desbloquear com Celular (Face ID)' })).toBeNull();
  });
});

describe('unlock form', () => {
  function renderUnlock(api = createFakeApi(), withCallbacks = true) {
    const onUnlocked = vi.fn();
    const onOpenConnect = vi.fn();
    const onOpenUpdate = vi.fn();
    renderWithApi(
      <UnlockScreen
        isNewUser={false}
        onUnlocked={onUnlocked}
        onOpenConnect={withCallbacks ? onOpenConnect : undefined}
        onOpenUpdate={withCallbacks ? onOpenUpdate : undefined}
      />,
      api,
    );
    return { api, onUnlocked, onOpenConnect, onOpenUpdate, user: userEvent.setup({ delay: null }) };
  }
  const field = () => screen.getByLabelText('Digite sua Senha Mestra para Desbloquear');

  it('focuses the password field and does nothing when it is empty', async () => {
    const { api, user } = renderUnlock();
    expect(field()).toHaveFocus();
    expect(screen.getByText('Seu cofre está protegido e bloqueado')).toBeInTheDocument();
    await user.keyboard('{Enter}');
    await user.click(screen.getByRole('button', { name: 'Desbloquear Cofre' }));
    expect(api.unlockVault).not.toHaveBeenCalled();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it.each([
    { name: 'a wrong password', failure: 'Descriptografia falhou: senha mestra incorreta ou arquivo corrompido' },
    { name: 'a missing vault file', failure: 'Nenhum cofre encontrado no computador.' },
    { name: 'a failure without text', failure: undefined },
  ])('reads $name as a wrong password and keeps the field', async ({ failure }) => {
    const api = createFakeApi({ unlockVault: () => Promise.reject(failure) });
    const { onUnlocked, user } = renderUnlock(api);
    await user.type(field(), ' s3nha{Enter}');
    expect(await screen.findByRole('alert')).toHaveTextContent('Senha incorreta. Tente novamente.');
    expect(api.unlockVault).toHaveBeenCalledWith(' s3nha');
    expect(field()).toHaveValue(' s3nha');
    expect(onUnlocked).not.toHaveBeenCalled();
  });

  it('keeps the error while typing and opens the vault with the right password', async () => {
    const vault = sampleVault();
    const unlock = vi.fn().mockRejectedValueOnce('errada').mockResolvedValue(vault);
    const { onUnlocked, user } = renderUnlock(createFakeApi({ unlockVault: unlock }));
    await user.type(field(), 'errada{Enter}');
    await screen.findByRole('alert');
    await user.clear(field());
    await user.type(field(), 'certa');
    expect(screen.getByRole('alert')).toBeInTheDocument();
    const pending = user.keyboard('{Enter}');
    await pending;
    expect(onUnlocked).toHaveBeenCalledWith(vault);
  });

  it('relabels and disables the button while decrypting', async () => {
    const pending = deferred<ReturnType<typeof sampleVault>>();
    const { user } = renderUnlock(createFakeApi({ unlockVault: () => pending.promise }));
    await user.type(field(), 'senha{Enter}');
    expect(screen.getByRole('button', { name: 'Descriptografando...' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Desbloquear com Celular (Face ID)' })).toBeEnabled();
    await act(async () => pending.reject('x'));
    expect(screen.getByRole('button', { name: 'Desbloquear Cofre' })).toBeEnabled();
  });

  it('offers phone unlock and the update dialog through its callbacks', async () => {
    const { onOpenConnect, onOpenUpdate, user } = renderUnlock();
    expect(screen.getByText('ou')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Desbloquear com Celular (Face ID)' }));
    await user.click(screen.getByRole('button', { name: 'Verificar Atualizações' }));
    expect(onOpenConnect).toHaveBeenCalledTimes(1);
    expect(onOpenUpdate).toHaveBeenCalledTimes(1);
  });

  it('hides the phone and update buttons when their callbacks are absent', () => {
    renderUnlock(createFakeApi(), false);
    expect(screen.queryByRole('button', { name: 'Desbloquear com Celular (Face ID)' })).toBeNull();
    expect(screen.queryByText('ou')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Verificar Atualizações' })).toBeNull();
  });
});
