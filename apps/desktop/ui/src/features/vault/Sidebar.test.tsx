import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { itemCounts } from './select';
import Sidebar from './Sidebar';
import { login, passkey } from '../../test/records';
import type { FolderFilter, View } from './types';

function setup(view: View, folder: FolderFilter, extra: { hasUpdate?: boolean; withSettings?: boolean } = {}) {
  const counts = itemCounts([
    login({ password: 'abc', totp_secret: 'JBSW' }, { favorite: true }),
    login({ password: 'abc' }),
    passkey(),
  ]);
  const handlers = {
    onSelectView: vi.fn(),
    onSelectFolder: vi.fn(),
    onNewItem: vi.fn(),
    onOpenDialog: vi.fn(),
    onLockVault: vi.fn(),
  };
  render(
    <Sidebar
      currentView={view}
      currentFolder={folder}
      itemCounts={counts}
      vaultName="Cofre da Família"
      hasUpdate={extra.hasUpdate}
      showSettings={extra.withSettings}
      {...handlers}
    />,
  );
  return handlers;
}

const entry = (name: string | RegExp) => screen.getByRole('button', { name });
const highlighted = () =>
  screen
    .getAllByRole('button')
    .filter((b) => b.getAttribute('aria-current') === 'page')
    .map((b) => b.textContent);

describe('Sidebar', () => {
  it.each<{ view: View; folder: FolderFilter; expected: string[] }>([
    { view: 'HOME', folder: 'ALL', expected: ['PrincipalBento'] },
    { view: 'ALL', folder: 'ALL', expected: ['Todas as entradas3'] },
    { view: 'ALL', folder: 'Work', expected: ['Trabalho & Estudos'] },
    { view: 'FAVORITES', folder: 'Personal', expected: ['Favoritos1', 'Minhas Coisas'] },
    { view: 'Login', folder: 'ALL', expected: ['Contas2'] },
    { view: 'AUTHENTICATOR', folder: 'Family', expected: ['Autenticador (2FA)1', 'Geral & Casa'] },
    { view: 'PASSKEYS', folder: 'Finance', expected: ['Chaves de Acesso1', 'Finanças & Bancos'] },
    { view: 'PersonalDocument', folder: 'ALL', expected: [] },
  ])('highlights for view $view and folder $folder', ({ view, folder, expected }) => {
    setup(view, folder);
    expect(highlighted()).toEqual(expected);
  });

  it.each<[string | RegExp, string, unknown[]]>([
    [/^Principal/, 'onSelectView', ['HOME']],
    [/^Favoritos/, 'onSelectView', ['FAVORITES']],
    [/^Contas/, 'onSelectView', ['Login']],
    [/^Cartões bancários/, 'onSelectView', ['CreditCard']],
    [/^Endereços/, 'onSelectView', ['Address']],
    [/^Anotações/, 'onSelectView', ['SecureNote']],
    [/^Wi-Fi & Redes/, 'onSelectView', ['Wifi']],
    [/^Autenticador/, 'onSelectView', ['AUTHENTICATOR']],
    [/^Chaves de Acesso/, 'onSelectView', ['PASSKEYS']],
    ['Geral & Casa', 'onSelectFolder', ['Family']],
    ['Minhas Coisas', 'onSelectFolder', ['Personal']],
    ['Finanças & Bancos', 'onSelectFolder', ['Finance']],
    ['Trabalho & Estudos', 'onSelectFolder', ['Work']],
    [/^Diagnóstico do Cofre/, 'onOpenDialog', ['health']],
    ['Gerador de Senhas', 'onOpenDialog', ['generator']],
    [/^Tarvek Connect/, 'onOpenDialog', ['connect']],
    ['Kit de Emergência', 'onOpenDialog', ['emergencyKit']],
    ['Importar do Kaspersky', 'onOpenDialog', ['import']],
    [/^Atualização/, 'onOpenDialog', ['update']],
    [/^Configurações/, 'onOpenDialog', ['settings']],
    ['Bloquear Cofre', 'onLockVault', []],
    ['Novo Item', 'onNewItem', []],
  ])('%s calls %s', (name, handler, args) => {
    const handlers = setup('HOME', 'ALL');
    fireEvent.click(entry(name));
    const called = handlers[handler as keyof typeof handlers] as ReturnType<typeof vi.fn>;
    expect(called).toHaveBeenCalledTimes(1);
    expect(called).toHaveBeenCalledWith(...args);
  });

  it('resets the folder only through "Todas as entradas"', () => {
    const { onSelectView, onSelectFolder } = setup('HOME', 'Work');
    fireEvent.click(entry(/^Todas as entradas/));
    expect(onSelectView).toHaveBeenCalledWith('ALL');
    expect(onSelectFolder).toHaveBeenCalledWith('ALL');
  });

  it('keeps "Arquivos" disabled', () => {
    setup('HOME', 'ALL');
    expect(entry(/^Arquivos/)).toBeDisabled();
  });

  it('shows the alert dot with its count and the update pill only when told', () => {
    setup('HOME', 'ALL', { hasUpdate: true });
    expect(screen.getByRole('img', { name: '3 senhas precisam de atenção' })).toBeInTheDocument();
    expect(screen.getByText('Nova!')).toBeInTheDocument();
  });

  it('hides the update pill and the settings button when not asked for', () => {
    setup('HOME', 'ALL', { withSettings: false });
    expect(screen.queryByText('Nova!')).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Configurações/ })).not.toBeInTheDocument();
  });
});
