// The update dialog inside the real page shell: the sidebar's mark and entry, with the silent check's info.
import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import AppRoot from '../../app/AppRoot';
import type { UpdateInfo } from '../../api/types';
import { createFakeApi } from '../../test/fake-api';
import { renderWithApi } from '../../test/renderWithApi';

const settle = () => act(async () => {});

async function unlockWith(check: () => Promise<UpdateInfo>) {
  const api = createFakeApi({ checkAppUpdate: check });
  renderWithApi(<AppRoot />, api);
  await settle();
  fireEvent.change(screen.getByLabelText('Digite sua Senha Mestra para Desbloquear'), { target: { value: 'senha-mestra' } });
  fireEvent.click(screen.getByRole('button', { name: 'Desbloquear Cofre' }));
  await settle();
  return api;
}

const sidebar = () => within(screen.getByRole('complementary'));
const newer: UpdateInfo = { current_version: '1.0.2', latest_version: '1.1.0', has_update: true, download_url: 'https://u/s', release_date: null };

describe('update dialog in the shell', () => {
  it('the sidebar marks a newer version and its entry opens the dialog with the silent check\'s info', async () => {
    const api = await unlockWith(async () => newer);
    expect(sidebar().getByText('Nova!')).toBeInTheDocument();
    fireEvent.click(sidebar().getByRole('button', { name: /^Atualização/ }));
    const dialog = screen.getByRole('dialog', { name: 'Atualização do Sistema' });
    expect(within(dialog).getByText('v1.1.0')).toBeInTheDocument();
    expect(api.checkAppUpdate).toHaveBeenCalledTimes(1);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Fechar' }));
    expect(screen.queryByRole('dialog', { name: 'Atualização do Sistema' })).not.toBeInTheDocument();
  });

  it('without an answer from the silent check the sidebar has no mark and the dialog checks itself', async () => {
    const api = await unlockWith(() => Promise.reject('Falha ao conectar ao servidor de atualizações: x'));
    expect(sidebar().queryByText('Nova!')).not.toBeInTheDocument();
    fireEvent.click(sidebar().getByRole('button', { name: /^Atualização/ }));
    await settle();
    expect(api.checkAppUpdate).toHaveBeenCalledTimes(2);
    expect(screen.getByText('Falha ao conectar ao servidor de atualizações: x')).toBeInTheDocument();
  });
});
