import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { loginItem, sampleVault } from '../../test/records';
import EmergencyKitDialog, { HANDWRITING_LINE, longDate } from './EmergencyKitDialog';

const sheet = () => document.getElementById('emergency-kit-sheet')!;
const passwordBox = () => sheet().querySelector('[data-slot="kit-password"]')!;
const field = () => screen.queryByPlaceholderText('Digite a senha mestra para ser impressa neste documento...');

describe('EmergencyKitDialog', () => {
  it.each([
    { date: new Date(2026, 2, 5), text: '05 de março de 2026' },
    { date: new Date(2025, 11, 31), text: '31 de dezembro de 2025' },
  ])('writes $text as the long Brazilian date', ({ date, text }) => {
    expect(longDate(date)).toBe(text);
  });

  it('names the vault, counts every item and dates the sheet', () => {
    render(<EmergencyKitDialog vault={sampleVault([loginItem('a', 'A'), loginItem('b', 'B')])} onClose={vi.fn()} now={() => new Date(2026, 2, 5)} />);
    expect(sheet()).toHaveTextContent('Casa');
    expect(sheet()).toHaveTextContent('2 itens salvos');
    expect(sheet()).toHaveTextContent('05 de março de 2026');
  });

  it.each([
    { items: [], text: '0 itens salvos' },
    { items: [loginItem('a', 'A')], text: '1 item salvo' },
  ])('counts $text', ({ items, text }) => {
    render(<EmergencyKitDialog vault={sampleVault(items)} onClose={vi.fn()} />);
    expect(sheet()).toHaveTextContent(text);
  });

  it('prints the typed password, and the handwriting line again once typing is turned off', () => {
    render(<EmergencyKitDialog vault={sampleVault()} onClose={vi.fn()} />);
    expect(passwordBox()).toHaveTextContent(HANDWRITING_LINE);
    expect(field()).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Digitar para imprimir' }));
    expect(field()).toHaveAttribute('type', 'text');
    fireEvent.change(field()!, { target: { value: 'cavalo-bateria' } });
    expect(passwordBox()).toHaveTextContent('cavalo-bateria');
    fireEvent.change(field()!, { target: { value: '' } });
    expect(passwordBox()).toHaveTextContent(HANDWRITING_LINE);
    fireEvent.change(field()!, { target: { value: 'cavalo-bateria' } });

    fireEvent.click(screen.getByRole('button', { name: 'Deixar espaço em branco' }));
    expect(field()).toBeNull();
    expect(passwordBox()).toHaveTextContent(HANDWRITING_LINE);
    expect(sheet()).not.toHaveTextContent('cavalo-bateria');

    fireEvent.click(screen.getByRole('button', { name: 'Digitar para imprimir' }));
    expect(field()).toHaveValue('');
  });

  it('opens the print dialog and closes by its own buttons', () => {
    const print = vi.spyOn(window, 'print').mockImplementation(() => undefined);
    const onClose = vi.fn();
    render(<EmergencyKitDialog vault={sampleVault()} onClose={onClose} />);
    fireEvent.click(screen.getByRole('button', { name: 'Imprimir Kit (PDF)' }));
    expect(print).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getAllByRole('button', { name: 'Fechar' }).at(-1)!);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('starts afresh, typing off, when opened again', () => {
    const { unmount } = render(<EmergencyKitDialog vault={sampleVault()} onClose={vi.fn()} />);
    fireEvent.click(screen.getByRole('button', { name: 'Digitar para imprimir' }));
    fireEvent.change(field()!, { target: { value: 'segredo' } });
    unmount();
    render(<EmergencyKitDialog vault={sampleVault()} onClose={vi.fn()} />);
    expect(field()).toBeNull();
    expect(passwordBox()).toHaveTextContent(HANDWRITING_LINE);
  });
});
