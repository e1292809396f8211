import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import ItemEditorView from './ItemEditorView';
import { card, login, makeItem, secureFile, wifi } from '../../test/records';
import type { ItemCategory, VaultItem } from './types';

function setup(item: VaultItem | null = null, initialCategory: ItemCategory | null = null) {
  const generators = {
    password: [] as Array<(text: string) => void>,
    passphrase: [] as Array<(text: string) => void>,
  };
  const props = {
    onClose: vi.fn(),
    onSave: vi.fn(),
    alert: vi.fn(),
    generatePassword: vi.fn(() => new Promise<string>((resolve) => generators.password.push(resolve))),
    generatePassphrase: vi.fn(() => new Promise<string>((resolve) => generators.passphrase.push(resolve))),
    newId: vi.fn(() => 'fresh-id'),
    now: () => new Date('2025-06-01T12:00:00.123Z'),
  };
  render(<ItemEditorView item={item} initialCategory={initialCategory} {...props} />);
  return { ...props, generators };
}

const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const save = () => fireEvent.click(screen.getByRole('button', { name: /Salvar no Cofre/ }));
const saved = (onSave: ReturnType<typeof vi.fn>) => onSave.mock.calls[0]![0] as VaultItem;

describe('ItemEditorView', () => {
  it.each(['', '   '])('refuses the title "%s" with the alert and keeps what was typed', (title) => {
    const { alert, onSave } = setup();
    type('Usuário ou E-mail', 'ana');
    type('Título / Nome do Serviço *', title);
    save();
    expect(alert).toHaveBeenCalledWith('Por favor, dê um título para este item.');
    expect(onSave).not.toHaveBeenCalled();
    expect(screen.getByLabelText('Usuário ou E-mail')).toHaveValue('ana');
  });

  it('saves a new login with the defaults', () => {
    const { onSave } = setup();
    expect(screen.getByRole('heading', { name: 'Adicionar ao Cofre' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Senha' })).toHaveAttribute('aria-pressed', 'true');
    type('Título / Nome do Serviço *', '  Gmail ');
    type('Senha *', ' s p ');
    save();
    expect(saved(onSave)).toMatchObject({
      id: 'fresh-id',
      title: 'Gmail',
      category: 'Login',
      folder: 'Family',
      favorite: false,
      tags: ['Família'],
      notes: null,
      data: { Login: { username: '', password: ' s p ', url: '', totp_secret: null } },
      created_at: '2025-06-01T12:00:00.123Z',
      updated_at: '2025-06-01T12:00:00.123Z',
    });
  });

  it('keeps each kind\'s values when switching and stores only the chosen kind', () => {
    const { onSave } = setup();
    type('Título / Nome do Serviço *', 'Casa');
    type('Usuário ou E-mail', 'ana');
    fireEvent.click(screen.getByRole('button', { name: 'Wi-Fi' }));
    expect(screen.queryByLabelText('Usuário ou E-mail')).not.toBeInTheDocument();
    type('Senha do Wi-Fi', 'wifi-pw');
    fireEvent.click(screen.getByRole('button', { name: 'Senha' }));
    expect(screen.getByLabelText('Usuário ou E-mail')).toHaveValue('ana');
    fireEvent.click(screen.getByRole('button', { name: 'Wi-Fi' }));
    expect(screen.getByLabelText('Senha do Wi-Fi')).toHaveValue('wifi-pw');
    save();
    expect(saved(onSave).data).toEqual({ Wifi: { ssid: 'Casa', password: 'wifi-pw', security: 'WPA3', hidden: false } });
  });

  it.each([
    ['Login', 'Senha *'],
    ['CreditCard', 'Número do Cartão'],
    ['Address', 'Nome do Destinatário'],
    ['Passkey', 'Site / Domínio (Relying Party) *'],
    ['SecureNote', 'Conteúdo Criptografado'],
    ['Wifi', 'Nome da Rede Wi-Fi (SSID)'],
  ] as const)('opens a new %s with its own fields', (kind, label) => {
    setup(null, kind);
    expect(screen.getByLabelText(label)).toBeInTheDocument();
  });

  it('shows and saves the cardholder in capitals and starts month and year at 12 and 28', () => {
    const { onSave } = setup(null, 'CreditCard');
    type('Título / Nome do Serviço *', 'Nubank');
    type('Nome no Cartão', 'ana souza');
    // The field keeps the letters as typed (no rewrite under the cursor) and draws them in capitals.
    expect(screen.getByLabelText('Nome no Cartão')).toHaveValue('ana souza');
    expect(screen.getByLabelText('Nome no Cartão')).toHaveClass('uppercase');
    expect(screen.getByLabelText('Mês')).toHaveValue('12');
    expect(screen.getByLabelText('Ano')).toHaveValue('28');
    expect(screen.getByLabelText('CVV')).toHaveAttribute('type', 'password');
    save();
    expect(saved(onSave).data).toMatchObject({ CreditCard: { cardholder_name: 'ANA SOUZA', brand: 'Cartão Familiar' } });
  });

  it('saves a stored cardholder in lower case in the capitals the field showed', () => {
    const { onSave } = setup(card({ cardholder_name: 'ana souza' }, { title: 'Nubank' }));
    expect(screen.getByLabelText('Nome no Cartão')).toHaveValue('ana souza');
    save();
    expect(saved(onSave).data).toMatchObject({ CreditCard: { cardholder_name: 'ANA SOUZA' } });
  });

  it.each([
    { button: 'Gerar Senha', kind: 'Login', field: 'Senha *', which: 'password' },
    { button: 'Gerar Frase', kind: 'Login', field: 'Senha *', which: 'passphrase' },
    { button: 'Gerar Frase Fácil', kind: 'Wifi', field: 'Senha do Wi-Fi', which: 'passphrase' },
  ] as const)('"$button" fills $field', async ({ button, kind, field, which }) => {
    const { generators, generatePassword, generatePassphrase } = setup(null, kind);
    type(field, 'old');
    fireEvent.click(screen.getByRole('button', { name: button }));
    expect((which === 'password' ? generatePassword : generatePassphrase)).toHaveBeenCalledTimes(1);
    await act(async () => generators[which][0]!('Novo-Texto-42!'));
    expect(screen.getByLabelText(field)).toHaveValue('Novo-Texto-42!');
  });

  it('puts a late generated password into the login form after a switch to Wi-Fi', async () => {
    const { generators, onSave } = setup();
    type('Título / Nome do Serviço *', 'x');
    fireEvent.click(screen.getByRole('button', { name: 'Gerar Senha' }));
    fireEvent.click(screen.getByRole('button', { name: 'Wi-Fi' }));
    await act(async () => generators.password[0]!('gerada'));
    expect(screen.getByLabelText('Senha do Wi-Fi')).toHaveValue('');
    fireEvent.click(screen.getByRole('button', { name: 'Senha' }));
    expect(screen.getByLabelText('Senha *')).toHaveValue('gerada');
    save();
    expect(saved(onSave).data).toMatchObject({ Login: { password: 'gerada' } });
  });

  it('keeps id, creation time, tags, favourite and custom folder of an edited item', () => {
    const original = login(
      { username: 'ana', password: 'p' },
      { favorite: true, tags: [], folder: { Custom: 'Clube' }, created_at: '2020-02-02T02:02:02.000Z' },
    );
    const { onSave, newId } = setup(original);
    expect(screen.getByRole('heading', { name: 'Editar Item' })).toBeInTheDocument();
    expect(screen.queryByRole('group', { name: 'Tipo de Item' })).not.toBeInTheDocument();
    expect(screen.getByLabelText('Pasta de Destino')).toHaveValue('Family');
    type('Usuário ou E-mail', 'bia');
    save();
    expect(saved(onSave)).toEqual({
      ...original,
      data: { Login: { username: 'bia', password: 'p', url: '', totp_secret: null } },
      updated_at: '2025-06-01T12:00:00.123Z',
    });
    expect(newId).not.toHaveBeenCalled();
  });

  it('moves an edited item to a picked folder', () => {
    const { onSave } = setup(wifi({}, { folder: { Custom: 'X' } }));
    fireEvent.change(screen.getByLabelText('Pasta de Destino'), { target: { value: 'Work' } });
    save();
    expect(saved(onSave).folder).toBe('Work');
  });

  it('keeps an edited card\'s brand', () => {
    const { onSave } = setup(card({ brand: 'Mastercard', pin: '1234' }));
    save();
    expect(saved(onSave).data).toMatchObject({ CreditCard: { brand: 'Mastercard', pin: '1234' } });
  });

  it('shows a payload that disagrees with the category read-only and saves it unchanged', () => {
    const original = makeItem(
      { Login: { username: 'ana', password: 'segredo', url: '', totp_secret: null } },
      { category: 'SecureNote', title: 'Misto' },
    );
    const { onSave } = setup(original);
    expect(screen.getByLabelText('Usuário ou E-mail')).toHaveValue('ana');
    expect(screen.getByLabelText('Usuário ou E-mail')).toHaveAttribute('readonly');
    expect(screen.queryByLabelText('Conteúdo Criptografado')).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Gerar Senha' })).not.toBeInTheDocument();
    type('Título / Nome do Serviço *', 'Renomeado');
    save();
    expect(saved(onSave)).toMatchObject({ title: 'Renomeado', category: 'SecureNote', data: original.data });
  });

  it('edits a secure file\'s common fields only and keeps its payload', () => {
    const original = secureFile({ blob_data: 'QUJD' });
    const { onSave } = setup(original);
    type('Observações / Dicas para a Família', 'nova nota');
    save();
    expect(saved(onSave)).toMatchObject({ notes: 'nova nota', data: original.data, category: 'SecureFile' });
  });

  it('closes through Cancelar and the cross without saving', () => {
    const { onClose, onSave } = setup();
    fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    fireEvent.click(screen.getByRole('button', { name: 'Fechar' }));
    expect(onClose).toHaveBeenCalledTimes(2);
    expect(onSave).not.toHaveBeenCalled();
  });
});
