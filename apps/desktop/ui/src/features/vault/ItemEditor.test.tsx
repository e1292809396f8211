import { act, fireEvent, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { createFakeApi } from '../../test/fake-api';
import { renderWithApi } from '../../test/renderWithApi';
import ItemEditor from './ItemEditor';

const PASSWORD_OPTIONS = { length: 18, uppercase: true, lowercase: true, numbers: true, symbols: true, exclude_ambiguous: true };
const PASSPHRASE_OPTIONS = { word_count: 4, separator: '-', capitalize: true, include_number: true, include_symbol: true };

describe('ItemEditor', () => {
  it.each([
    { button: 'Gerar Senha', kind: 'Login', field: 'Senha *', op: 'generateRandomPassword', options: PASSWORD_OPTIONS },
    { button: 'Gerar Frase', kind: 'Login', field: 'Senha *', op: 'generatePassphrase', options: PASSPHRASE_OPTIONS },
    { button: 'Gerar Frase Fácil', kind: 'Wifi', field: 'Senha do Wi-Fi', op: 'generatePassphrase', options: PASSPHRASE_OPTIONS },
  ] as const)('"$button" asks the gateway with its options', async ({ button, kind, field, op, options }) => {
    const api = createFakeApi({ [op]: async () => 'Gerado-1' });
    renderWithApi(<ItemEditor item={null} initialCategory={kind} onClose={vi.fn()} onSave={vi.fn()} />, api);
    fireEvent.click(screen.getByRole('button', { name: button }));
    await act(async () => {});
    expect(api[op]).toHaveBeenCalledWith(options);
    expect(screen.getByLabelText(field)).toHaveValue('Gerado-1');
  });

  it('keeps the field when a generation fails', async () => {
    const api = createFakeApi({ generateRandomPassword: () => Promise.reject('falhou') });
    renderWithApi(<ItemEditor item={null} initialCategory={null} onClose={vi.fn()} onSave={vi.fn()} />, api);
    fireEvent.change(screen.getByLabelText('Senha *'), { target: { value: 'minha' } });
    fireEvent.click(screen.getByRole('button', { name: 'Gerar Senha' }));
    await act(async () => {});
    expect(screen.getByLabelText('Senha *')).toHaveValue('minha');
  });

  it('stamps a new item with a UUID and the current time to the millisecond', () => {
    const onSave = vi.fn();
    renderWithApi(<ItemEditor item={null} initialCategory={null} onClose={vi.fn()} onSave={onSave} />, createFakeApi());
    fireEvent.change(screen.getByLabelText('Título / Nome do Serviço *'), { target: { value: 'Gmail' } });
    fireEvent.click(screen.getByRole('button', { name: /Salvar no Cofre/ }));
    const item = onSave.mock.calls[0]![0];
    expect(item.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(item.created_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(item.updated_at).toBe(item.created_at);
  });

  it('shows the browser alert for a blank title', () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    const onSave = vi.fn();
    renderWithApi(<ItemEditor item={null} initialCategory={null} onClose={vi.fn()} onSave={onSave} />, createFakeApi());
    fireEvent.click(screen.getByRole('button', { name: /Salvar no Cofre/ }));
    expect(alert).toHaveBeenCalledWith('Por favor, dê um título para este item.');
    expect(onSave).not.toHaveBeenCalled();
  });
});
