import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import ModalFrame from './ModalFrame';

function Page({ autoFocusField = false }: { autoFocusField?: boolean }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button">Favoritos</button>
      <button type="button" onClick={() => setOpen(true)}>
        Abrir
      </button>
      {open && (
        <ModalFrame title="Diálogo" onClose={() => setOpen(false)} footer={<button type="button">Salvar</button>}>
          <input aria-label="Campo" autoFocus={autoFocusField} />
          <button type="button" disabled>
            Desligado
          </button>
        </ModalFrame>
      )}
    </>
  );
}

describe('ModalFrame keyboard', () => {
  it('takes focus on open, keeps Tab and Shift+Tab inside, and gives focus back on close', async () => {
    const user = userEvent.setup();
    render(<Page />);
    await user.click(screen.getByRole('button', { name: 'Abrir' }));
    const dialog = screen.getByRole('dialog');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Fechar' }));

    const order = ['Campo', 'Salvar', 'Fechar'];
    const focusedName = () => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent;
    for (let press = 1; press <= 50; press += 1) {
      await user.tab();
      expect(dialog).toContainElement(document.activeElement as HTMLElement);
      expect(focusedName()).toBe(order[(press - 1) % 3]);
    }
    for (let press = 0; press < 50; press += 1) {
      await user.tab({ shift: true });
      expect(dialog).toContainElement(document.activeElement as HTMLElement);
    }

    await user.click(screen.getByRole('button', { name: 'Fechar' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Abrir' }));
  });

  it('leaves focus on a control of its own that asked for it', async () => {
    const user = userEvent.setup();
    render(<Page autoFocusField />);
    await user.click(screen.getByRole('button', { name: 'Abrir' }));
    expect(document.activeElement).toBe(screen.getByLabelText('Campo'));
  });

  it('brings a focus that left the dialog back to it on the next Tab', async () => {
    const user = userEvent.setup();
    render(<Page />);
    await user.click(screen.getByRole('button', { name: 'Abrir' }));
    (document.activeElement as HTMLElement).blur();
    await user.tab();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Fechar' }));
    await user.tab({ shift: true });
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Salvar' }));
  });
});
