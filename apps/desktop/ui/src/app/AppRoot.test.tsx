import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import AppRoot from './AppRoot';
import type { ShellActions, ShellState } from './shell-types';
import { copyToClipboard } from '../lib/clipboard';
import { createFakeApi, type FakeApi } from '../test/fake-api';
import { loginItem, sampleVault } from '../test/records';
import { renderWithApi } from '../test/renderWithApi';

// The vault screens are not part of the shell: a stand-in layout hands the test the shell's state
// and actions, and keeps the one lock button the e2e flows also use.
const shell: { state?: ShellState; actions?: ShellActions } = {};
vi.mock('./MainLayout', () => ({
  default: ({ state, actions }: { state: ShellState; actions: ShellActions }) => {
    shell.state = state;
    shell.actions = actions;
    return (
      <div data-testid="main-layout">
        <input aria-label="Buscar" ref={state.searchRef} defaultValue="abc" />
        <div data-testid="list">rows</div>
      </div>
    );
  },
}));

const settle = () => act(async () => {});
const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

async function start(api: FakeApi = createFakeApi()) {
  renderWithApi(<AppRoot />, api);
  await settle();
  return api;
}

async function unlockWith(api: FakeApi) {
  await start(api);
  fireEvent.change(screen.getByLabelText('Digite sua Senha Mestra para Desbloquear'), { target: { value: 'senha-mestra' } });
  fireEvent.click(screen.getByRole('button', { name: 'Desbloquear Cofre' }));
  await settle();
  expect(screen.getByTestId('main-layout')).toBeInTheDocument();
}

const locked = () => screen.queryByLabelText('Digite sua Senha Mestra para Desbloquear') !== null;

// The system clipboard: what it holds, as the page reads it back (another program's copy is set directly).
let held: string;
let writeText: ReturnType<typeof vi.fn>;
let readText: ReturnType<typeof vi.fn>;
beforeEach(() => {
  vi.useFakeTimers();
  held = '';
  writeText = vi.fn(async (text: string) => {
    held = text;
  });
  readText = vi.fn(async () => held);
  Object.defineProperty(navigator, 'clipboard', { value: { writeText, readText }, configurable: true });
  shell.state = undefined;
  shell.actions = undefined;
});
afterEach(() => {
  vi.useRealTimers();
});

describe('start-up', () => {
  it('shows the loading screen until the vault check settles', async () => {
    let answer!: (exists: boolean) => void;
    const api = createFakeApi({ checkVaultExists: () => new Promise((r) => (answer = r)) });
    renderWithApi(<AppRoot />, api);
    expect(screen.getByRole('img', { name: 'Carregando' })).toBeInTheDocument();
    await act(async () => answer(false));
    expect(screen.getByRole('button', { name: 'Criar Cofre' })).toBeInTheDocument();
    expect(api.checkAppUpdate).toHaveBeenCalledTimes(1);
    expect(api.hasPairedDevice).toHaveBeenCalledTimes(1);
  });

  it.each([
    { name: 'an existing vault', check: () => Promise.resolve(true), form: 'Desbloquear Cofre' },
    { name: 'no vault', check: () => Promise.resolve(false), form: 'Criar Cofre' },
    { name: 'a failed check', check: () => Promise.reject('erro'), form: 'Desbloquear Cofre' },
  ])('offers the right form for $name', async ({ check, form }) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await start(createFakeApi({ checkVaultExists: check }));
    expect(screen.getByRole('button', { name: form })).toBeInTheDocument();
  });

  it('ignores failed update and paired-phone checks', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    await start(createFakeApi({ checkAppUpdate: () => Promise.reject('offline'), hasPairedDevice: () => Promise.reject('x') }));
    expect(error).toHaveBeenCalledWith('Verificação silenciosa de atualização:', 'offline');
    expect(screen.getByRole('button', { name: 'Desbloquear Cofre' })).toBeInTheDocument();
  });

  it('stops at an error screen, with no call, when the bridge is missing', async () => {
    const api = await start(createFakeApi({ isConnected: () => false }));
    expect(screen.getByRole('alert')).toHaveTextContent('Não foi possível falar com o Tarvek Passwords');
    expect(api.checkVaultExists).not.toHaveBeenCalled();
  });

  it('shows the unlock form, not the create form, after creating and locking', async () => {
    const api = await start(createFakeApi({ checkVaultExists: async () => false }));
    fireEvent.change(screen.getByLabelText('Crie sua Senha Mestra *'), { target: { value: 'abcdef' } });
    fireEvent.change(screen.getByLabelText('Confirme a Senha Mestra *'), { target: { value: 'abcdef' } });
    fireEvent.click(screen.getByRole('button', { name: 'Criar Cofre' }));
    await settle();
    expect(shell.state?.vault.name).toBe('Meu Cofre');
    await act(() => shell.actions!.lock());
    expect(api.lockVault).toHaveBeenCalledTimes(1);
    expect(locked()).toBe(true);
  });
});

describe('auto-lock', () => {
  it.each([
    { stored: null, minutes: 5 },
    { stored: '1', minutes: 1 },
    { stored: '5', minutes: 5 },
  ])('locks after $minutes idle minutes (stored $stored)', async ({ stored, minutes }) => {
    if (stored !== null) localStorage.setItem('tarvek_autolock_minutes', stored);
    const api = createFakeApi();
    await unlockWith(api);
    await advance(minutes * 60_000 - 1000);
    expect(locked()).toBe(false);
    await advance(1000);
    expect(api.lockVault).toHaveBeenCalledTimes(1);
    expect(locked()).toBe(true);
  });

  it('sets no timer per activity: the one for the deadline waits again when it finds it moved', async () => {
    localStorage.setItem('tarvek_autolock_minutes', '1');
    await unlockWith(createFakeApi());
    await advance(30_000);
    const timers = vi.getTimerCount();
    for (let move = 0; move < 100; move += 1) fireEvent.mouseMove(window);
    expect(vi.getTimerCount()).toBe(timers);
    await advance(30_000);
    expect(locked()).toBe(false);
    expect(vi.getTimerCount()).toBe(timers);
    await advance(30_000);
    expect(locked()).toBe(true);
  });

  it('never locks by itself when set to 0', async () => {
    localStorage.setItem('tarvek_autolock_minutes', '0');
    const api = createFakeApi();
    await unlockWith(api);
    await advance(24 * 60 * 60_000);
    expect(api.lockVault).not.toHaveBeenCalled();
  });

  it.each([
    { name: 'mousemove on the window', fire: () => fireEvent.mouseMove(window) },
    { name: 'a key press', fire: () => fireEvent.keyDown(document.body, { key: 'a' }) },
    { name: 'a scroll inside a list', fire: () => fireEvent.scroll(screen.getByTestId('list')) },
    { name: 'a touch', fire: () => fireEvent.touchStart(document.body) },
  ])('is postponed by $name', async ({ fire }) => {
    localStorage.setItem('tarvek_autolock_minutes', '1');
    await unlockWith(createFakeApi());
    await advance(50_000);
    fire();
    await advance(50_000);
    expect(locked()).toBe(false);
    await advance(10_000);
    expect(locked()).toBe(true);
  });

  it.each([
    { name: 'focus', fire: () => fireEvent.focus(window) },
    { name: 'a visibility change', fire: () => fireEvent(document, new Event('visibilitychange')) },
    { name: 'the first mouse move', fire: () => fireEvent.mouseMove(window) },
  ])('locks on $name after the clock jumped past the deadline', async ({ fire }) => {
    localStorage.setItem('tarvek_autolock_minutes', '1');
    const api = createFakeApi();
    await unlockWith(api);
    // A suspended machine: the clock moves on, the timers do not run.
    vi.setSystemTime(Date.now() + 10 * 60_000);
    fire();
    await settle();
    expect(api.lockVault).toHaveBeenCalledTimes(1);
    expect(locked()).toBe(true);
  });

  it('follows a changed setting at once', async () => {
    const api = createFakeApi();
    await unlockWith(api);
    await advance(4 * 60_000);
    act(() => shell.actions!.changeAutoLock(1));
    await advance(59_000);
    expect(locked()).toBe(false);
    await advance(1000);
    expect(locked()).toBe(true);
  });
});

describe('clipboard clearing', () => {
  const CLEARED = '🧹 Área de transferência limpa por segurança.';
  const announced = () => document.querySelector('[data-slot="announcer"]')?.textContent;
  const clearings = () => writeText.mock.calls.filter(([text]) => text === '').length;

  it('clears 30 s after a copy by default and shows the notice for 3 s', async () => {
    await unlockWith(createFakeApi());
    act(() => copyToClipboard('segredo', 'Senha copiada'));
    expect(writeText).toHaveBeenCalledWith('segredo');
    expect(announced()).toBe('Senha copiada');
    await advance(29_999);
    expect(writeText).toHaveBeenCalledTimes(1);
    await advance(1);
    expect(writeText).toHaveBeenLastCalledWith('');
    expect(held).toBe('');
    expect(screen.getByText(CLEARED)).toBeInTheDocument();
    expect(announced()).toBe(CLEARED);
    await advance(3000);
    expect(screen.queryByText(CLEARED)).toBeNull();
  });

  it("keeps another program's copy made after the page's, and shows no notice", async () => {
    await unlockWith(createFakeApi());
    act(() => copyToClipboard('segredo', 'Senha copiada'));
    await advance(10_000);
    held = 'texto de outro programa';
    await advance(20_000);
    expect(readText).toHaveBeenCalled();
    expect(clearings()).toBe(0);
    expect(held).toBe('texto de outro programa');
    expect(screen.queryByText(CLEARED)).toBeNull();
  });

  it('keeps the clipboard when it cannot be read back', async () => {
    await unlockWith(createFakeApi());
    act(() => copyToClipboard('segredo', 'Senha copiada'));
    readText.mockRejectedValue(new DOMException('not allowed', 'NotAllowedError'));
    await advance(30_000);
    expect(clearings()).toBe(0);
    expect(screen.queryByText(CLEARED)).toBeNull();
  });

  it('never clears when set to 0', async () => {
    localStorage.setItem('tarvek_clipboard_seconds', '0');
    await unlockWith(createFakeApi());
    act(() => copyToClipboard('segredo', 'Senha copiada'));
    await advance(10 * 60_000);
    expect(writeText).toHaveBeenCalledTimes(1);
    // Nor does it read back a copy of the page's text, which it would only hold for nothing.
    fireEvent.copy(document);
    await advance(60_000);
    expect(readText).not.toHaveBeenCalled();
  });

  it('counts from the last copy and clears once', async () => {
    await unlockWith(createFakeApi());
    act(() => copyToClipboard('um', 'Senha copiada'));
    await advance(20_000);
    act(() => copyToClipboard('dois', 'Senha copiada'));
    await advance(29_000);
    expect(clearings()).toBe(0);
    await advance(1000);
    await advance(60_000);
    expect(clearings()).toBe(1);
  });

  it('lets a newer copy made while the clipboard is read back stand', async () => {
    await unlockWith(createFakeApi());
    act(() => copyToClipboard('um', 'Senha copiada'));
    let answer!: (text: string) => void;
    readText.mockImplementationOnce(() => new Promise<string>((resolve) => (answer = resolve)));
    await advance(30_000);
    act(() => copyToClipboard('dois', 'Senha copiada'));
    await act(async () => answer('um'));
    expect(held).toBe('dois');
    expect(screen.queryByText(CLEARED)).toBeNull();
    await advance(30_000);
    expect(held).toBe('');
    expect(clearings()).toBe(1);
  });

  it("reads the seconds afresh at every copy, and clears a copy of the page's text once it is still there", async () => {
    await unlockWith(createFakeApi());
    localStorage.setItem('tarvek_clipboard_seconds', '5');
    // The browser writes the selection once the copy event is over; the page reads back what it wrote.
    document.addEventListener('copy', () => void (held = 'abc'), { once: true });
    fireEvent.copy(document);
    await advance(5000);
    expect(readText).toHaveBeenCalledTimes(2);
    expect(writeText).toHaveBeenCalledWith('');
    expect(screen.getByText(CLEARED)).toBeInTheDocument();
  });

  it("keeps another program's copy made after a copy of the page's text", async () => {
    await unlockWith(createFakeApi());
    document.addEventListener('copy', () => void (held = 'abc'), { once: true });
    fireEvent.copy(document);
    await advance(1000);
    held = 'texto de outro programa';
    await advance(29_000);
    expect(clearings()).toBe(0);
  });

  it('clears nothing after a copy event that left nothing of the page on the clipboard', async () => {
    await unlockWith(createFakeApi());
    // Another program's copy reads back as no text.
    fireEvent.copy(document);
    await advance(30_000);
    expect(clearings()).toBe(0);
    expect(screen.queryByText(CLEARED)).toBeNull();
  });

  it('still clears after the vault locked, without a notice on the lock screen', async () => {
    await unlockWith(createFakeApi());
    act(() => copyToClipboard('segredo', 'Senha copiada'));
    await act(() => shell.actions!.lock());
    await advance(30_000);
    expect(writeText).toHaveBeenLastCalledWith('');
    expect(screen.queryByText(CLEARED)).toBeNull();
  });

  it('shows no notice when the clearing write fails', async () => {
    await unlockWith(createFakeApi());
    act(() => copyToClipboard('segredo', 'Senha copiada'));
    writeText.mockRejectedValue(new DOMException('not focused'));
    await advance(30_000);
    expect(writeText).toHaveBeenLastCalledWith('');
    expect(screen.queryByText(CLEARED)).toBeNull();
  });
});

describe('storing changes', () => {
  const a = loginItem('a', 'Alfa');
  const b = loginItem('b', 'Beta');

  async function unlockedWith(items = [a, b], overrides = {}) {
    const api = createFakeApi({ unlockVault: async () => sampleVault(items), ...overrides });
    await unlockWith(api);
    return api;
  }

  it('shows a change at once and sends the whole vault', async () => {
    const api = await unlockedWith();
    act(() => shell.actions!.toggleFavorite(b));
    expect(shell.state?.vault.items.map((i) => [i.id, i.favorite])).toEqual([['a', false], ['b', true]]);
    expect(shell.state?.vault.items[1]?.updated_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    await settle();
    expect(api.saveVault).toHaveBeenCalledWith(shell.state?.vault);
    expect(shell.state?.vault.updated_at).toBe(sampleVault().updated_at);
  });

  it('replaces an edited item in place and puts a new one first', async () => {
    await unlockedWith();
    act(() => shell.actions!.saveItem({ ...b, title: 'Beta 2' }));
    act(() => shell.actions!.saveItem(loginItem('c', 'Gama')));
    expect(shell.state?.vault.items.map((i) => i.title)).toEqual(['Gama', 'Alfa', 'Beta 2']);
    expect(shell.state?.dialogs.editor).toBe(false);
  });

  it.each([
    { name: 'cancelled', confirmed: false, left: ['a', 'b'], detailOpen: true },
    { name: 'confirmed', confirmed: true, left: ['b'], detailOpen: false },
  ])('deleting $name', async ({ confirmed, left, detailOpen }) => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(confirmed);
    const api = await unlockedWith();
    act(() => shell.actions!.selectItem(a));
    act(() => shell.actions!.deleteItem(a));
    await settle();
    expect(confirm).toHaveBeenCalledWith('Tem certeza de que deseja excluir este item do cofre?');
    expect(shell.state?.vault.items.map((i) => i.id)).toEqual(left);
    expect(shell.state?.selectedItem !== null).toBe(detailOpen);
    expect(api.saveVault).toHaveBeenCalledTimes(confirmed ? 1 : 0);
  });

  it('sends saves one at a time, the waiting one replaced by the latest vault', async () => {
    const finish: Array<() => void> = [];
    const api = await unlockedWith([a, b], {
      saveVault: () => new Promise<void>((r) => finish.push(r)),
    });
    act(() => shell.actions!.toggleFavorite(a));
    act(() => shell.actions!.toggleFavorite(b));
    act(() => shell.actions!.saveItem(loginItem('c', 'Gama')));
    expect(api.saveVault).toHaveBeenCalledTimes(1);
    await act(async () => finish[0]!());
    expect(api.saveVault).toHaveBeenCalledTimes(2);
    expect(api.saveVault.mock.calls[1]?.[0]).toEqual(shell.state?.vault);
    await act(async () => finish[1]!());
    expect(api.saveVault).toHaveBeenCalledTimes(2);
  });

  it('keeps a failed save in view until the next save succeeds', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const save = vi.fn().mockRejectedValueOnce('Falha de E/S: disco cheio').mockResolvedValue(undefined);
    await unlockedWith([a, b], { saveVault: save });
    act(() => shell.actions!.toggleFavorite(a));
    await settle();
    const text = '⚠️ Falha ao salvar o cofre: Falha de E/S: disco cheio. A última alteração ainda não foi gravada.';
    expect(screen.getByRole('alert')).toHaveTextContent(text);
    await advance(60_000);
    expect(screen.getByText(text)).toBeInTheDocument();
    act(() => shell.actions!.toggleFavorite(b));
    await settle();
    expect(screen.queryByText(text)).toBeNull();
  });

  it('shows a refusal for a file changed elsewhere as the backend says it, until the next lock', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const refusal =
      'O arquivo do cofre foi alterado fora desta sessão depois que o cofre foi aberto, por isso não foi substituído. ' +
      'As alterações desta sessão estão em /d/vault.conflict_20261214_153011.bak, que abre com a senha mestra desta ' +
      'sessão. Para carregar o arquivo como está agora, bloqueie e desbloqueie o cofre; as alterações desta sessão ' +
      'ficam só naquele arquivo. Para ficar com elas, feche o programa e ponha aquele arquivo no lugar de ' +
      '/d/vault.zvault, como explica o README.';
    const api = await unlockedWith([a, b], { saveVault: vi.fn().mockRejectedValue(refusal) });
    act(() => shell.actions!.toggleFavorite(a));
    await settle();
    expect(screen.getByRole('alert').textContent).toBe(refusal);
    await advance(60_000);
    expect(screen.getByRole('alert').textContent).toBe(refusal);
    await act(async () => shell.actions!.lock());
    expect(locked()).toBe(true);
    fireEvent.change(screen.getByLabelText('Digite sua Senha Mestra para Desbloquear'), { target: { value: 'senha-mestra' } });
    fireEvent.click(screen.getByRole('button', { name: 'Desbloquear Cofre' }));
    await settle();
    expect(screen.getByTestId('main-layout')).toBeInTheDocument();
    expect(api.unlockVault).toHaveBeenCalledTimes(2);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it.each([
    { cause: 'Cofre está bloqueado.', shown: '⚠️ Falha ao salvar o cofre: Cofre está bloqueado. A última alteração ainda não foi gravada.' },
    { cause: 'Erro de I/O de arquivo: No space left on device (os error 28)', shown: '⚠️ Falha ao salvar o cofre: Erro de I/O de arquivo: No space left on device (os error 28). A última alteração ainda não foi gravada.' },
  ])('names any other failed save once, with one period: $cause', async ({ cause, shown }) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await unlockedWith([a, b], { saveVault: vi.fn().mockRejectedValue(cause) });
    act(() => shell.actions!.toggleFavorite(a));
    await settle();
    expect(screen.getByRole('alert').textContent).toBe(shown);
  });

  it('lets waiting saves reach the backend before it locks', async () => {
    const order: string[] = [];
    let finishFirst!: () => void;
    const api = await unlockedWith([a, b], {
      saveVault: vi
        .fn()
        .mockImplementationOnce(() => new Promise<void>((r) => (finishFirst = () => (order.push('save 1'), r()))))
        .mockImplementation(async () => void order.push('save 2')),
      lockVault: async () => void order.push('lock'),
    });
    act(() => shell.actions!.toggleFavorite(a));
    act(() => shell.actions!.toggleFavorite(b));
    let locking!: Promise<void>;
    act(() => void (locking = shell.actions!.lock()));
    await settle();
    expect(order).toEqual([]);
    await act(async () => {
      finishFirst();
      await locking;
    });
    expect(order).toEqual(['save 1', 'save 2', 'lock']);
    expect(api.saveVault).toHaveBeenCalledTimes(2);
  });

  it('leaves the vault at once when a save never answers, and locks again after the next unlock', async () => {
    const api = await unlockedWith([a, b], { saveVault: vi.fn().mockImplementationOnce(() => new Promise<void>(() => {})) });
    act(() => shell.actions!.toggleFavorite(a));
    act(() => shell.actions!.selectItem(a));
    act(() => void shell.actions!.lock());
    expect(locked()).toBe(true);
    expect(screen.queryByTestId('main-layout')).toBeNull();
    await settle();
    // The save still holds the backend's key: the lock waits behind it.
    expect(api.lockVault).not.toHaveBeenCalled();

    fireEvent.change(screen.getByLabelText('Digite sua Senha Mestra para Desbloquear'), { target: { value: 'senha-mestra' } });
    fireEvent.click(screen.getByRole('button', { name: 'Desbloquear Cofre' }));
    await settle();
    expect(shell.state?.selectedItem).toBeNull();
    await advance(5 * 60_000);
    expect(locked()).toBe(true);
  });

  it('locks the backend after a save that failed', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const api = await unlockedWith([a, b], { saveVault: async () => Promise.reject('disco cheio') });
    act(() => shell.actions!.toggleFavorite(a));
    await act(() => shell.actions!.lock());
    expect(locked()).toBe(true);
    expect(api.lockVault).toHaveBeenCalledTimes(1);
  });

  it('sends no lock once the vault was opened again before the saves answered', async () => {
    let finish!: () => void;
    const api = await unlockedWith([a, b], { saveVault: vi.fn().mockImplementationOnce(() => new Promise<void>((r) => (finish = r))) });
    act(() => shell.actions!.toggleFavorite(a));
    let locking!: Promise<void>;
    act(() => void (locking = shell.actions!.lock()));
    fireEvent.change(screen.getByLabelText('Digite sua Senha Mestra para Desbloquear'), { target: { value: 'senha-mestra' } });
    fireEvent.click(screen.getByRole('button', { name: 'Desbloquear Cofre' }));
    await settle();
    await act(async () => {
      finish();
      await locking;
    });
    expect(locked()).toBe(false);
    expect(api.lockVault).not.toHaveBeenCalled();
  });

  it('takes an imported vault without saving it again and names the count for 4 s', async () => {
    const api = await unlockedWith();
    act(() => shell.actions!.openDialog('import'));
    act(() => shell.actions!.importDone(3, sampleVault([b])));
    expect(shell.state?.dialogs.import).toBe(false);
    expect(shell.state?.vault.items.map((i) => i.id)).toEqual(['b']);
    expect(screen.getByText('📥 3 itens importados com sucesso do Kaspersky!')).toBeInTheDocument();
    await advance(4000);
    expect(screen.queryByText(/itens importados/)).toBeNull();
    expect(api.saveVault).not.toHaveBeenCalled();
  });

  it('sends an import only after the queued saves have landed', async () => {
    const order: string[] = [];
    let finishSave!: () => void;
    const imported = sampleVault([a, b, loginItem('n', 'Novo')]);
    const api = await unlockedWith([a, b], {
      saveVault: vi
        .fn()
        .mockImplementationOnce(() => new Promise<void>((r) => (finishSave = () => (order.push('save 1'), r()))))
        .mockImplementation(async () => void order.push('save 2')),
      importKaspersky: async () => (order.push('import'), { count: 1, vault: imported }),
    });
    act(() => shell.actions!.toggleFavorite(a));
    act(() => shell.actions!.toggleFavorite(b));
    let importing!: Promise<unknown>;
    act(() => void (importing = shell.actions!.importExport('csv', 'Work')));
    await settle();
    expect(order).toEqual([]);
    await act(async () => {
      finishSave();
      await importing;
    });
    expect(order).toEqual(['save 1', 'save 2', 'import']);
    expect(api.importKaspersky).toHaveBeenCalledWith('csv', 'Work');
    await expect(importing).resolves.toEqual({ count: 1, vault: imported });
  });

  it('carries a change made while the import ran into the imported vault, and saves that once', async () => {
    let answer!: (result: { count: number; vault: ReturnType<typeof sampleVault> }) => void;
    const api = await unlockedWith([a], { importKaspersky: () => new Promise((r) => (answer = r)) });
    let importing!: Promise<{ vault: ReturnType<typeof sampleVault> }>;
    act(() => void (importing = shell.actions!.importExport('csv', 'Family')));
    await settle();
    act(() => shell.actions!.saveItem(loginItem('c', 'Gama')));
    await settle();
    expect(api.saveVault).toHaveBeenCalledTimes(1);
    await act(async () => answer({ count: 1, vault: sampleVault([a, loginItem('n', 'Novo')]) }));
    const { vault } = await importing;
    expect(vault.items.map((i) => i.id)).toEqual(['c', 'a', 'n']);
    await settle();
    expect(api.saveVault).toHaveBeenCalledTimes(2);
    expect(api.saveVault.mock.calls[1]?.[0]).toEqual(vault);
    act(() => shell.actions!.importDone(1, vault));
    expect(shell.state?.vault.items.map((i) => i.id)).toEqual(['c', 'a', 'n']);
  });

  it('hands the layout the same actions through selections, changes, saves and notices', async () => {
    await unlockedWith();
    const first = shell.actions;
    act(() => shell.actions!.selectItem(a));
    act(() => shell.actions!.toggleFavorite(b));
    await settle();
    act(() => shell.actions!.importDone(1, null));
    expect(shell.state?.selectedItem).toBe(a);
    expect(shell.actions).toBe(first);
    // The edit action still takes the item shown at the time.
    act(() => shell.actions!.editSelectedItem());
    expect(shell.state?.editingItem).toBe(a);
    expect(shell.state?.selectedItem).toBeNull();
    expect(shell.state?.dialogs.editor).toBe(true);
  });
});

describe('lock and view state', () => {
  it('returns to HOME on lock and keeps folder, search and dialogs', async () => {
    const api = createFakeApi();
    await unlockWith(api);
    act(() => {
      shell.actions!.selectView('Login');
      shell.actions!.selectFolder('Family');
      shell.actions!.setSearchQuery('mail');
      shell.actions!.openDialog('generator');
    });
    await act(() => shell.actions!.lock());
    fireEvent.change(screen.getByLabelText('Digite sua Senha Mestra para Desbloquear'), { target: { value: 'x' } });
    fireEvent.click(screen.getByRole('button', { name: 'Desbloquear Cofre' }));
    await settle();
    expect(shell.state).toMatchObject({ currentView: 'HOME', currentFolder: 'Family', searchQuery: 'mail' });
    expect(shell.state?.dialogs.generator).toBe(true);
  });

  it('empties the search when the view changes through navigation', async () => {
    await unlockWith(createFakeApi());
    act(() => shell.actions!.setSearchQuery('mail'));
    act(() => shell.actions!.selectView('FAVORITES'));
    expect(shell.state).toMatchObject({ currentView: 'FAVORITES', searchQuery: '' });
  });
});

describe('lock shortcut', () => {
  it.each([
    { name: 'Ctrl+L', key: { key: 'l', ctrlKey: true } },
    { name: 'Cmd+L', key: { key: 'L', metaKey: true } },
  ])('$name locks from anywhere in the unlocked window', async ({ key }) => {
    const api = createFakeApi();
    await unlockWith(api);
    const event = new KeyboardEvent('keydown', { ...key, bubbles: true, cancelable: true });
    act(() => void screen.getByLabelText('Buscar').dispatchEvent(event));
    await settle();
    expect(event.defaultPrevented).toBe(true);
    expect(locked()).toBe(true);
    expect(api.lockVault).toHaveBeenCalledTimes(1);
  });

  it.each([
    { name: 'L alone', key: { key: 'l' } },
    { name: 'Ctrl+Shift+L', key: { key: 'L', ctrlKey: true, shiftKey: true } },
    { name: 'Ctrl+Alt+L', key: { key: 'l', ctrlKey: true, altKey: true } },
  ])('$name does not lock', async ({ key }) => {
    const api = createFakeApi();
    await unlockWith(api);
    fireEvent.keyDown(window, key);
    await settle();
    expect(locked()).toBe(false);
    expect(api.lockVault).not.toHaveBeenCalled();
  });

  it('does nothing on the lock screen', async () => {
    const api = await start();
    fireEvent.keyDown(window, { key: 'l', ctrlKey: true });
    await settle();
    expect(api.lockVault).not.toHaveBeenCalled();
  });
});

describe('search shortcut', () => {
  it.each([
    { from: 'HOME', to: 'ALL' },
    { from: 'AUTHENTICATOR', to: 'ALL' },
    { from: 'PASSKEYS', to: 'ALL' },
    { from: 'Login', to: 'Login' },
  ])('moves $from to $to, keeps the search text and selects the field 50 ms later', async ({ from, to }) => {
    await unlockWith(createFakeApi());
    act(() => shell.actions!.selectView(from));
    act(() => shell.actions!.setSearchQuery('ab'));
    const event = new KeyboardEvent('keydown', { key: 'F', ctrlKey: true, cancelable: true });
    act(() => void window.dispatchEvent(event));
    expect(event.defaultPrevented).toBe(true);
    expect(shell.state).toMatchObject({ currentView: to, searchQuery: 'ab' });
    const field = screen.getByLabelText('Buscar') as HTMLInputElement;
    await advance(49);
    expect(field).not.toHaveFocus();
    await advance(1);
    expect(field).toHaveFocus();
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, 3]);
  });

  it('works on the lock screen: after unlocking the list of all items shows', async () => {
    await start();
    fireEvent.keyDown(window, { key: 'f', metaKey: true });
    fireEvent.change(screen.getByLabelText('Digite sua Senha Mestra para Desbloquear'), { target: { value: 'x' } });
    fireEvent.click(screen.getByRole('button', { name: 'Desbloquear Cofre' }));
    await settle();
    expect(shell.state?.currentView).toBe('ALL');
  });
});

describe('update dialog', () => {
  const newer = { current_version: '1.0.2', latest_version: '1.0.3', has_update: true, download_url: 'https://u/x', release_date: null };

  it('opens over the lock screen with the silent check\'s info, without a second request', async () => {
    const api = await start(createFakeApi({ checkAppUpdate: async () => newer }));
    fireEvent.click(screen.getByRole('button', { name: /Verificar Atualizações/ }));
    expect(screen.getByText('Nova versão encontrada!')).toBeInTheDocument();
    expect(api.checkAppUpdate).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Fechar' }));
    expect(screen.queryByText('Nova versão encontrada!')).not.toBeInTheDocument();
  });

  it('shows again over the lock screen when the vault locks while it is open', async () => {
    const api = createFakeApi({ checkAppUpdate: async () => newer });
    await unlockWith(api);
    act(() => shell.actions!.openDialog('update'));
    await act(async () => shell.actions!.lock());
    expect(screen.getByText('Nova versão encontrada!')).toBeInTheDocument();
  });
});
