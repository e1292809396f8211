// The tool screens inside the real page shell: every sidebar and dashboard entry opens them, and
// their callbacks reach the detail and the editor.
import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import AppRoot from '../../app/AppRoot';
import { createFakeApi } from '../../test/fake-api';
import { login, passkey, sampleVault } from '../../test/records';
import { renderWithApi } from '../../test/renderWithApi';
import type { VaultItem } from '../vault/types';

const settle = () => act(async () => {});
const weak = login({ username: 'ana', password: '123', totp_secret: 'JBSWY3DPEHPK3PXP' }, { title: 'Banco Fraco' });
const key = passkey({ rp_id: 'github.com', user_name: 'ana-dev' }, { title: 'GitHub' });

async function openWith(items: VaultItem[] = [weak, key]) {
  const api = createFakeApi({ unlockVault: async () => sampleVault(items), getTotpToken: async () => ['123456', 20] });
  renderWithApi(<AppRoot />, api);
  await settle();
  fireEvent.change(screen.getByLabelText('Digite sua Senha Mestra para Desbloquear'), { target: { value: 'senha-mestra' } });
  fireEvent.click(screen.getByRole('button', { name: 'Desbloquear Cofre' }));
  await settle();
  return api;
}

const sidebar = () => within(screen.getByRole('complementary'));
const dashboard = () => within(screen.getByRole('main'));
const dialog = (name: string) => screen.queryByRole('dialog', { name });

describe('tool screens in the shell', () => {
  it.each([
    { entry: 'sidebar', click: () => fireEvent.click(sidebar().getByRole('button', { name: /^Gerador de Senhas/ })) },
    { entry: 'dashboard', click: () => fireEvent.click(dashboard().getByRole('button', { name: /^Gerador$/ })) },
  ])('the $entry opens the generator, its close button closes it', async ({ click }) => {
    await openWith();
    click();
    await settle();
    expect(dialog('Gerador de Senhas Tarvek')).toBeInTheDocument();
    fireEvent.click(within(dialog('Gerador de Senhas Tarvek')!).getByRole('button', { name: 'Fechar' }));
    expect(dialog('Gerador de Senhas Tarvek')).not.toBeInTheDocument();
  });

  it.each([
    { entry: 'sidebar', click: () => fireEvent.click(sidebar().getByRole('button', { name: /^Diagnóstico do Cofre/ })) },
    { entry: 'dashboard summary', click: () => fireEvent.click(dashboard().getByRole('button', { name: /^Diagnóstico: / })) },
    { entry: 'dashboard tile', click: () => fireEvent.click(dashboard().getByRole('button', { name: /^Diagnóstico de Senhas/ })) },
  ])('the $entry opens the health dialog; a row opens the login', async ({ click }) => {
    await openWith();
    click();
    const health = dialog('Saúde de Segurança da Casa')!;
    expect(health).toBeInTheDocument();
    fireEvent.click(within(health).getByRole('button', { name: /Banco Fraco/ }));
    await settle();
    expect(dialog('Saúde de Segurança da Casa')).not.toBeInTheDocument();
    expect(screen.getByRole('dialog', { name: /Banco Fraco/ })).toBeInTheDocument();
  });

  it.each([
    { entry: 'sidebar', click: () => fireEvent.click(sidebar().getByRole('button', { name: /^Autenticador \(2FA\)/ })) },
    { entry: 'dashboard', click: () => fireEvent.click(dashboard().getByRole('button', { name: /2FA ao Vivo/ })) },
  ])('the $entry shows the authenticator; its add button opens the editor on a login', async ({ click }) => {
    await openWith();
    click();
    await settle();
    expect(screen.getByRole('heading', { name: /^Autenticador/ })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Banco Fraco' }).closest('li')?.querySelector('[data-slot="code"]')).toHaveTextContent('123 456');
    fireEvent.click(screen.getByRole('button', { name: 'Adicionar 2FA' }));
    const editor = screen.getByRole('dialog', { name: 'Adicionar ao Cofre' });
    expect(within(editor).getByLabelText('Senha *')).toBeInTheDocument();
  });

  it.each([
    { entry: 'sidebar', click: () => fireEvent.click(sidebar().getByRole('button', { name: /^Chaves de Acesso/ })) },
    { entry: 'dashboard', click: () => fireEvent.click(dashboard().getByRole('button', { name: /Autenticador do Sistema/ })) },
  ])('the $entry shows the passkeys; a card opens its detail', async ({ click }) => {
    await openWith();
    click();
    expect(screen.getByRole('heading', { name: /^Chaves de Acesso \(Passkeys\)/ })).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'GitHub' }));
    expect(screen.getByRole('dialog', { name: /GitHub/ })).toBeInTheDocument();
  });

  it('opens the editor on a passkey from the passkeys view', async () => {
    await openWith();
    fireEvent.click(sidebar().getByRole('button', { name: /^Chaves de Acesso/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Registrar Chave' }));
    const editor = screen.getByRole('dialog', { name: 'Adicionar ao Cofre' });
    expect(within(editor).getByLabelText('Site / Domínio (Relying Party) *')).toBeInTheDocument();
  });

  it('stops the authenticator passes when the vault locks', async () => {
    const api = await openWith();
    fireEvent.click(sidebar().getByRole('button', { name: /^Autenticador \(2FA\)/ }));
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Bloquear Cofre' }));
    await settle();
    const calls = api.getTotpToken.mock.calls.length;
    await act(async () => void (await new Promise((resolve) => setTimeout(resolve, 1200))));
    expect(api.getTotpToken.mock.calls.length).toBe(calls);
  });
});
