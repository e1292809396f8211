import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PassphraseOptions, PasswordOptions } from '../../api/types';
import { onAnnounce } from '../../lib/announce';
import { onCopyToClipboard } from '../../lib/clipboard';
import { createFakeApi } from '../../test/fake-api';
import { renderWithApi } from '../../test/renderWithApi';
import GeneratorDialog from './GeneratorDialog';

const INITIAL_PASSWORD: PasswordOptions = { length: 18, uppercase: true, lowercase: true, numbers: true, symbols: true, exclude_ambiguous: true };
const INITIAL_PASSPHRASE: PassphraseOptions = { word_count: 4, separator: '-', capitalize: true, include_number: true, include_symbol: true };

const settle = () => act(async () => {});
const result = () => screen.getByLabelText('Senha gerada');

describe('GeneratorDialog', () => {
  let writeText: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
  });
  afterEach(() => vi.useRealTimers());

  const open = (api = createFakeApi({ generateRandomPassword: async (o) => `senha-${o.length}`, generatePassphrase: async (o) => `frase-${o.word_count}` })) => {
    const view = renderWithApi(<GeneratorDialog onClose={vi.fn()} />, api);
    return { api, ...view };
  };

  it('generates a password of the table settings at opening', async () => {
    const { api } = open();
    await settle();
    expect(api.generateRandomPassword).toHaveBeenCalledTimes(1);
    expect(api.generateRandomPassword).toHaveBeenCalledWith(INITIAL_PASSWORD);
    expect(api.generatePassphrase).not.toHaveBeenCalled();
    expect(result()).toHaveTextContent('senha-18');
    expect(screen.getByText('18 caracteres')).toBeInTheDocument();
  });

  it.each([
    { change: () => fireEvent.change(screen.getByRole('slider'), { target: { value: '32' } }), options: { ...INITIAL_PASSWORD, length: 32 } },
    { change: () => fireEvent.click(screen.getByLabelText('Maiúsculas (A-Z)')), options: { ...INITIAL_PASSWORD, uppercase: false } },
    { change: () => fireEvent.click(screen.getByLabelText('Minúsculas (a-z)')), options: { ...INITIAL_PASSWORD, lowercase: false } },
    { change: () => fireEvent.click(screen.getByLabelText('Números (0-9)')), options: { ...INITIAL_PASSWORD, numbers: false } },
    { change: () => fireEvent.click(screen.getByLabelText('Símbolos (!@#$)')), options: { ...INITIAL_PASSWORD, symbols: false } },
    { change: () => fireEvent.click(screen.getByRole('button', { name: 'Gerar outra' })), options: INITIAL_PASSWORD },
  ])('sends one new password request per change: %#', async ({ change, options }) => {
    const { api } = open();
    await settle();
    change();
    await settle();
    expect(api.generateRandomPassword).toHaveBeenCalledTimes(2);
    expect(api.generateRandomPassword).toHaveBeenLastCalledWith(options);
  });

  it('keeps each mode’s settings while the dialog stays open', async () => {
    const { api } = open();
    await settle();
    fireEvent.change(screen.getByRole('slider'), { target: { value: '25' } });
    fireEvent.click(screen.getByRole('tab', { name: '🏡 Frase Doméstica (Fácil de Falar)' }));
    await settle();
    expect(api.generatePassphrase).toHaveBeenLastCalledWith(INITIAL_PASSPHRASE);
    expect(result()).toHaveTextContent('frase-4');

    fireEvent.change(screen.getByRole('slider'), { target: { value: '6' } });
    fireEvent.click(screen.getByLabelText('Incluir número no final'));
    fireEvent.click(screen.getByLabelText('Incluir símbolo especial'));
    await settle();
    expect(api.generatePassphrase).toHaveBeenLastCalledWith({ ...INITIAL_PASSPHRASE, word_count: 6, include_number: false, include_symbol: false });
    expect(screen.getByText('6 palavras')).toBeInTheDocument();

    fireEvent.click(screen.getByRole('tab', { name: '🔒 Senha de Alta Segurança' }));
    await settle();
    expect(api.generateRandomPassword).toHaveBeenLastCalledWith({ ...INITIAL_PASSWORD, length: 25 });
    expect(result()).toHaveTextContent('senha-25');
  });

  it('bounds the length slider at 10 and 32 and the word slider at 3 and 6', async () => {
    open();
    await settle();
    expect(screen.getByRole('slider')).toHaveAttribute('min', '10');
    expect(screen.getByRole('slider')).toHaveAttribute('max', '32');
    fireEvent.click(screen.getByRole('tab', { name: '🏡 Frase Doméstica (Fácil de Falar)' }));
    expect(screen.getByRole('slider')).toHaveAttribute('min', '3');
    expect(screen.getByRole('slider')).toHaveAttribute('max', '6');
  });

  it('shows the text of the last settings when answers come back out of order', async () => {
    const pending: { length: number; resolve: (text: string) => void }[] = [];
    const api = createFakeApi({
      generateRandomPassword: (o) => new Promise<string>((resolve) => pending.push({ length: o.length, resolve })),
    });
    open(api);
    const slider = screen.getByRole('slider');
    fireEvent.change(slider, { target: { value: '20' } });
    fireEvent.change(slider, { target: { value: '30' } });
    expect(pending.map((p) => p.length)).toEqual([18, 20, 30]);
    await act(async () => pending[2]!.resolve('da-ultima'));
    await act(async () => pending[0]!.resolve('da-primeira'));
    await act(async () => pending[1]!.resolve('da-segunda'));
    expect(result()).toHaveTextContent('da-ultima');
  });

  it('keeps the shown text when a request fails', async () => {
    let fail = false;
    const api = createFakeApi({ generateRandomPassword: async () => (fail ? Promise.reject(new Error('x')) : 'primeira') });
    open(api);
    await settle();
    fail = true;
    fireEvent.click(screen.getByRole('button', { name: 'Gerar outra' }));
    await settle();
    expect(result()).toHaveTextContent('primeira');
  });

  it('copies the shown text, arms the clearing and shows the mark for 2000 ms', async () => {
    vi.useFakeTimers();
    const armed = vi.fn();
    const stop = onCopyToClipboard(armed);
    open();
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Copiar senha' }));
    stop();
    expect(writeText).toHaveBeenCalledWith('senha-18');
    expect(armed).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('button', { name: 'Copiado' })).toHaveAttribute('title', 'Copiar senha');
    await act(async () => void vi.advanceTimersByTime(1999));
    expect(screen.getByLabelText('Copiado')).toBeInTheDocument();
    await act(async () => void vi.advanceTimersByTime(1));
    expect(screen.queryByLabelText('Copiado')).not.toBeInTheDocument();
  });

  it('reads a new password out only as "Nova senha gerada" when asked for one, and names a copy', async () => {
    const said: string[] = [];
    const quiet = onAnnounce((text) => said.push(text));
    open();
    await settle();
    expect(result().closest('[aria-live], output, [role="status"]')).toBeNull();
    fireEvent.change(screen.getByRole('slider'), { target: { value: '30' } });
    await settle();
    expect(said).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Gerar outra' }));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Copiar senha' }));
    quiet();
    expect(said).toEqual(['Nova senha gerada', 'Senha copiada']);
  });

  it('starts again from the table settings at the next opening', async () => {
    const { api, unmount } = open();
    await settle();
    fireEvent.change(screen.getByRole('slider'), { target: { value: '30' } });
    fireEvent.click(screen.getByRole('tab', { name: '🏡 Frase Doméstica (Fácil de Falar)' }));
    await settle();
    unmount();
    api.generateRandomPassword.mockClear();
    renderWithApi(<GeneratorDialog onClose={vi.fn()} />, api);
    await settle();
    expect(api.generateRandomPassword).toHaveBeenCalledWith(INITIAL_PASSWORD);
    expect(screen.getByRole('tab', { name: '🔒 Senha de Alta Segurança' })).toHaveAttribute('aria-selected', 'true');
  });

  it('closes only through its close button', async () => {
    const onClose = vi.fn();
    renderWithApi(<GeneratorDialog onClose={onClose} />, createFakeApi());
    await settle();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Fechar' }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
