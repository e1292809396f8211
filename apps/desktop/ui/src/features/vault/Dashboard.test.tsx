import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import Dashboard from './Dashboard';
import { address, card, document, login, note, passkey, wifi } from '../../test/records';
import type { Vault, VaultItem } from './types';

function setup(items: VaultItem[], healthIssueCount = 0, hasPairedDevice = false) {
  const vault: Vault = {
    id: 'v',
    name: 'Meu Cofre',
    version: 1,
    items,
    created_at: '2025-01-01T00:00:00Z',
    updated_at: '2025-01-01T00:00:00Z',
  };
  const handlers = {
    onNavigateCategory: vi.fn(),
    onNavigateSpecial: vi.fn(),
    onNewItem: vi.fn(),
    onOpenDialog: vi.fn(),
  };
  render(<Dashboard vault={vault} healthIssueCount={healthIssueCount} hasPairedDevice={hasPairedDevice} {...handlers} />);
  return handlers;
}

describe('Dashboard', () => {
  it('shows zeros and all-clear texts for an empty vault', () => {
    setup([]);
    for (const text of [
      '0 itens protegidos',
      'Diagnóstico: 100% Seguro',
      'Tudo seguro',
      '0 salvos',
      '0 cadastrados',
      '0 para compras',
      '0 anotações',
      '0 redes',
      '0 contas com códigos temporários de 30 segundos RFC 6238.',
      '0 credenciais FIDO2 registradas no seu inventário.',
      'Desbloqueio Biométrico Disponível',
    ]) {
      expect(screen.getByText(text)).toBeInTheDocument();
    }
  });

  it('counts by category and TOTP secret, in the singular for one', () => {
    setup(
      [
        login({ totp_secret: 'JBSW' }),
        login({ totp_secret: '   ' }),
        card(),
        address(),
        passkey(),
        document(),
      ],
      1,
      true,
    );
    expect(screen.getByText('6 itens protegidos')).toBeInTheDocument();
    expect(screen.getByText('2 salvos')).toBeInTheDocument();
    expect(screen.getByText('1 cadastrado')).toBeInTheDocument();
    expect(screen.getByText('1 conta com códigos temporários de 30 segundos RFC 6238.')).toBeInTheDocument();
    expect(screen.getByText('1 credencial FIDO2 registrada no seu inventário.')).toBeInTheDocument();
    expect(screen.getByText('Diagnóstico: 1 alerta')).toBeInTheDocument();
    expect(screen.getByText('1 alerta')).toBeInTheDocument();
    expect(screen.getByText('Celular Pareado (Wi-Fi)')).toBeInTheDocument();
  });

  it('reads one item, note and network in the singular', () => {
    setup([note(), wifi()]);
    expect(screen.getByText('2 itens protegidos')).toBeInTheDocument();
    expect(screen.getByText('1 anotação')).toBeInTheDocument();
    expect(screen.getByText('1 rede')).toBeInTheDocument();
  });

  it.each<[RegExp, string, unknown[]]>([
    [/^Contas & Logins/, 'onNavigateCategory', ['Login']],
    [/^Cartões Bancários/, 'onNavigateCategory', ['CreditCard']],
    [/^Endereços/, 'onNavigateCategory', ['Address']],
    [/^Anotações Seguras/, 'onNavigateCategory', ['SecureNote']],
    [/^Wi-Fi & Redes/, 'onNavigateCategory', ['Wifi']],
    [/^Diagnóstico de Senhas/, 'onOpenDialog', ['health']],
    [/^Diagnóstico: /, 'onOpenDialog', ['health']],
    [/^Kit de Emergência/, 'onOpenDialog', ['emergencyKit']],
    [/^Configurações/, 'onOpenDialog', ['settings']],
    [/^Extensão Chrome/, 'onOpenDialog', ['extensionGuide']],
    [/^Tarvek Connect/, 'onOpenDialog', ['connect']],
    [/^Importar do Kaspersky/, 'onOpenDialog', ['import']],
    [/2FA ao Vivo/, 'onNavigateSpecial', ['AUTHENTICATOR']],
    [/Chaves de Acesso/, 'onNavigateSpecial', ['PASSKEYS']],
    [/^Gerador$/, 'onOpenDialog', ['generator']],
    [/^\+ Novo Registro$/, 'onNewItem', []],
  ])('%s calls %s', (name, handler, args) => {
    const handlers = setup([]);
    fireEvent.click(screen.getByRole('button', { name }));
    const called = handlers[handler as keyof typeof handlers];
    expect(called).toHaveBeenCalledTimes(1);
    expect(called).toHaveBeenCalledWith(...args);
  });
});
