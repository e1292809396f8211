// The vault screens inside the real page shell, over a fake gateway: navigation, filters, saves.
import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { Vault, VaultItem } from '../../api/types';
import AppRoot from '../../app/AppRoot';
import { createFakeApi } from '../../test/fake-api';
import { login, note, sampleVault, wifi } from '../../test/records';
import { renderWithApi } from '../../test/renderWithApi';

const settle = () => act(async () => {});

async function openWith(items: VaultItem[]) {
  const api = createFakeApi({ unlockVault: async () => sampleVault(items) });
  renderWithApi(<AppRoot />, api);
  await settle();
  fireEvent.change(screen.getByLabelText('Digite sua Senha Mestra para Desbloquear'), { target: { value: 'senha-mestra' } });
  fireEvent.click(screen.getByRole('button', { name: 'Desbloquear Cofre' }));
  await settle();
  return api;
}

const nav = (name: RegExp | string) => fireEvent.click(screen.getByRole('button', { name }));
const titles = () => within(screen.getByRole('list', { name: 'Itens do cofre' })).getAllByRole('listitem').map((li) => li.querySelector('button')!.textContent);
const lastSaved = (api: Awaited<ReturnType<typeof openWith>>) => (api.saveVault.mock.calls.at(-1)![0] as Vault).items;

const mail = login({ username: 'ana' }, { title: 'Mail', folder: 'Personal', favorite: true });
const bank = login({ username: 'bia' }, { title: 'Banco', folder: 'Finance', favorite: true });
const home = wifi({ ssid: 'Casa' }, { title: 'Rede', folder: 'Personal' });
const memo = note('alarme', { title: 'Alarme', folder: { Custom: 'Clube' } });

describe('vault screens in the shell', () => {
  it('starts on the dashboard and keeps it when a folder is chosen there', async () => {
    await openWith([mail, bank, home, memo]);
    expect(screen.getByRole('heading', { name: /Painel Principal/ })).toBeInTheDocument();
    nav('Minhas Coisas');
    expect(screen.getByRole('heading', { name: /Painel Principal/ })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Minhas Coisas' })).toHaveAttribute('aria-current', 'page');
  });

  it('combines view and folder, and "Todas as entradas" resets the folder', async () => {
    await openWith([mail, bank, home, memo]);
    nav('Minhas Coisas');
    nav(/^Favoritos/);
    expect(titles()).toEqual(['Mail']);
    nav(/^Contas/);
    expect(titles()).toEqual(['Mail']);
    nav(/^Todas as entradas/);
    expect(titles()).toEqual(['Mail', 'Banco', 'Rede', 'Alarme']);
  });

  it('clears the search on a view change but not on a folder change', async () => {
    await openWith([mail, bank, home, memo]);
    nav(/^Todas as entradas/);
    fireEvent.change(screen.getByPlaceholderText('Pesquisar (Ctrl+F)'), { target: { value: 'BIA' } });
    expect(titles()).toEqual(['Banco']);
    nav('Finanças & Bancos');
    expect(screen.getByPlaceholderText('Pesquisar (Ctrl+F)')).toHaveValue('BIA');
    nav(/^Favoritos/);
    expect(screen.getByPlaceholderText('Pesquisar (Ctrl+F)')).toHaveValue('');
  });

  it('un-starring in the favourites view drops the row and saves the vault', async () => {
    const api = await openWith([mail, bank, home]);
    nav(/^Favoritos/);
    const row = screen.getByRole('button', { name: 'Mail' }).closest('li')!;
    fireEvent.click(within(row).getByRole('button', { name: 'Remover dos favoritos' }));
    expect(titles()).toEqual(['Banco']);
    await settle();
    expect(lastSaved(api).map((i) => [i.title, i.favorite])).toEqual([
      ['Mail', false],
      ['Banco', true],
      ['Rede', false],
    ]);
  });

  it('puts a new item first and keeps an edited one in its place', async () => {
    const api = await openWith([mail, bank]);
    nav(/^Todas as entradas/);
    fireEvent.click(screen.getByRole('button', { name: /Adicionar/ }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Nova Anotação' }));
    fireEvent.change(screen.getByLabelText('Título / Nome do Serviço *'), { target: { value: 'Nova nota' } });
    fireEvent.click(screen.getByRole('button', { name: /Salvar no Cofre/ }));
    expect(titles()).toEqual(['Nova nota', 'Mail', 'Banco']);

    fireEvent.click(screen.getByRole('button', { name: 'Banco' }));
    fireEvent.click(screen.getByRole('button', { name: 'Editar item' }));
    fireEvent.change(screen.getByLabelText('Título / Nome do Serviço *'), { target: { value: 'Banco Novo' } });
    fireEvent.click(screen.getByRole('button', { name: /Salvar no Cofre/ }));
    expect(titles()).toEqual(['Nova nota', 'Mail', 'Banco Novo']);
    await settle();
    expect(lastSaved(api)[2]).toMatchObject({ id: bank.id, created_at: bank.created_at, favorite: true });
  });

  it('deletes only after the confirmation', async () => {
    const api = await openWith([mail, bank]);
    nav(/^Todas as entradas/);
    fireEvent.click(screen.getByRole('button', { name: 'Mail' }));
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    fireEvent.click(screen.getByRole('button', { name: 'Excluir item' }));
    expect(confirm).toHaveBeenCalledWith('Tem certeza de que deseja excluir este item do cofre?');
    expect(screen.getByRole('dialog', { name: 'Mail' })).toBeInTheDocument();
    expect(api.saveVault).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Excluir item' }));
    expect(screen.queryByRole('dialog', { name: 'Mail' })).not.toBeInTheDocument();
    expect(titles()).toEqual(['Banco']);
    await settle();
    expect(lastSaved(api).map((i) => i.title)).toEqual(['Banco']);
  });
});

describe('the focus in the shell', () => {
  const titleButton = (name: string) => screen.getByRole('button', { name });

  it('starts on the view heading once unlocked', async () => {
    await openWith([mail, bank]);
    expect(document.activeElement).toBe(screen.getByRole('heading', { name: /Painel Principal/ }));
  });

  it.each([
    { deleted: 'Mail', then: 'Banco', items: [mail, bank, home] },
    { deleted: 'Banco', then: 'Rede', items: [mail, bank, home] },
    { deleted: 'Rede', then: 'Banco', items: [mail, bank, home] },
  ])('goes to the row in the place of $deleted, $then, once it is deleted', async ({ deleted, then, items }) => {
    await openWith(items);
    nav(/^Todas as entradas/);
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    titleButton(deleted).focus();
    fireEvent.click(titleButton(deleted));
    fireEvent.click(screen.getByRole('button', { name: 'Excluir item' }));
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(titleButton(then));
  });

  it('goes to the search field once the last item is deleted', async () => {
    await openWith([mail]);
    nav(/^Todas as entradas/);
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    titleButton('Mail').focus();
    fireEvent.click(titleButton('Mail'));
    fireEvent.click(screen.getByRole('button', { name: 'Excluir item' }));
    await settle();
    expect(document.activeElement).toBe(screen.getByPlaceholderText('Pesquisar (Ctrl+F)'));
  });

  it('goes to the list when a new item from the add menu is cancelled', async () => {
    await openWith([mail, bank]);
    nav(/^Todas as entradas/);
    fireEvent.click(screen.getByRole('button', { name: /Adicionar/ }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Nova Anotação' }));
    expect(screen.getByRole('dialog', { name: 'Adicionar ao Cofre' })).toContainElement(document.activeElement as HTMLElement);
    fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    await settle();
    expect(document.activeElement).toBe(screen.getByRole('list', { name: 'Itens do cofre' }));
  });

  it('goes back to the row that opened a detail closed without a change', async () => {
    await openWith([mail, bank]);
    nav(/^Todas as entradas/);
    titleButton('Banco').focus();
    fireEvent.click(titleButton('Banco'));
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: /Fechar/ }));
    await settle();
    expect(document.activeElement).toBe(titleButton('Banco'));
  });
});
