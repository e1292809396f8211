// The four dialogs inside the real page shell, over a fake gateway: their entries, the import's
// result, the auto-lock choice, and what a lock does to an open dialog.
import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { VaultApi } from '../../api/vault-api';
import AppRoot from '../../app/AppRoot';
import { createFakeApi } from '../../test/fake-api';
import { loginItem, sampleVault } from '../../test/records';
import { renderWithApi } from '../../test/renderWithApi';

const settle = () => act(async () => {});

async function unlock() {
  fireEvent.change(screen.getByLabelText('Digite sua Senha Mestra para Desbloquear'), { target: { value: 'senha-mestra' } });
  fireEvent.click(screen.getByRole('button', { name: 'Desbloquear Cofre' }));
  await settle();
}

async function openShell(overrides: Partial<VaultApi> = {}) {
  const api = createFakeApi({ unlockVault: async () => sampleVault([loginItem('a', 'Mail')]), ...overrides });
  renderWithApi(<AppRoot />, api);
  await settle();
  await unlock();
  return api;
}

const sidebar = () => within(document.querySelector('aside')!);
const dashboard = () => within(document.querySelector('aside')!.nextElementSibling as HTMLElement);
const dialogTitle = () => screen.queryByRole('dialog')?.querySelector('h2')?.textContent ?? null;
const closeDialog = () => fireEvent.click(within(screen.getByRole('dialog')).getAllByRole('button', { name: 'Fechar' })[0]!);

describe('dialogs in the shell', () => {
  it.each([
    { place: 'sidebar', entry: 'Kit de Emergência', title: 'Kit de Emergência' },
    { place: 'sidebar', entry: 'Importar do Kaspersky', title: 'Migrar do Kaspersky' },
    { place: 'sidebar', entry: /^Configurações/, title: 'Configurações do Cofre' },
    { place: 'dashboard', entry: /^Kit de Emergência/, title: 'Kit de Emergência' },
    { place: 'dashboard', entry: /^Configurações/, title: 'Configurações do Cofre' },
    { place: 'dashboard', entry: /^Extensão Chrome \/ Edge/, title: 'Extensão do Navegador' },
    { place: 'dashboard', entry: /^Importar do Kaspersky/, title: 'Migrar do Kaspersky' },
  ])('the $place entry $entry opens "$title", which its close button closes', async ({ place, entry, title }) => {
    await openShell();
    const area = place === 'sidebar' ? sidebar() : dashboard();
    fireEvent.click(area.getByRole('button', { name: entry }));
    expect(dialogTitle()).toBe(title);
    closeDialog();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('shows an import at once, names its count and sends no further save', async () => {
    const imported = sampleVault([loginItem('a', 'Mail'), { ...loginItem('n', 'Conta Importada'), folder: 'Work' }]);
    const api = await openShell({ importKaspersky: async () => ({ count: 1, vault: imported }) });
    fireEvent.click(sidebar().getByRole('button', { name: 'Importar do Kaspersky' }));
    fireEvent.change(screen.getByLabelText('Ou cole o texto exportado diretamente:'), { target: { value: 'csv' } });
    fireEvent.click(screen.getByRole('button', { name: /Iniciar Importação/ }));
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByText('📥 1 item importado com sucesso do Kaspersky!')).toBeInTheDocument();
    expect(screen.getByText('2 itens protegidos')).toBeInTheDocument();
    expect(api.saveVault).not.toHaveBeenCalled();
  });

  it('takes the chosen auto-lock time at once', async () => {
    vi.useFakeTimers();
    try {
      await openShell();
      fireEvent.click(sidebar().getByRole('button', { name: /^Configurações/ }));
      fireEvent.click(screen.getByRole('button', { name: '1 min' }));
      closeDialog();
      await act(async () => void (await vi.advanceTimersByTimeAsync(61_000)));
      expect(screen.getByLabelText('Digite sua Senha Mestra para Desbloquear')).toBeInTheDocument();
    } finally {
      vi.useRealTimers();
    }
  });

  it('"Parear Celular" closes the settings', async () => {
    await openShell();
    fireEvent.click(sidebar().getByRole('button', { name: /^Configurações/ }));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Parear Celular' }));
    expect(dialogTitle()).not.toBe('Configurações do Cofre');
  });

  it('takes an open dialog away on a lock and shows it drawn afresh after the next unlock', async () => {
    await openShell();
    fireEvent.click(sidebar().getByRole('button', { name: 'Kit de Emergência' }));
    fireEvent.click(screen.getByRole('button', { name: 'Digitar para imprimir' }));
    fireEvent.change(screen.getByPlaceholderText('Digite a senha mestra para ser impressa neste documento...'), { target: { value: 'segredo-da-casa' } });
    expect(document.body).toHaveTextContent('segredo-da-casa');

    fireEvent.click(sidebar().getByRole('button', { name: 'Bloquear Cofre' }));
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.body).not.toHaveTextContent('segredo-da-casa');

    await unlock();
    expect(dialogTitle()).toBe('Kit de Emergência');
    expect(screen.getByRole('button', { name: 'Digitar para imprimir' })).toBeInTheDocument();
    expect(document.body).not.toHaveTextContent('segredo-da-casa');
  });
});
