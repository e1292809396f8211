import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import ExtensionGuideDialog from './ExtensionGuideDialog';

afterEach(() => {
  vi.useRealTimers();
});

describe('ExtensionGuideDialog', () => {
  it('copies exactly the extension folder and says so for 2 s', async () => {
    vi.useFakeTimers();
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    render(<ExtensionGuideDialog onClose={vi.fn()} />);
    fireEvent.click(screen.getByRole('button', { name: 'Copiar' }));
    expect(writeText).toHaveBeenCalledWith('apps/extension/dist');
    expect(screen.getByRole('button', { name: 'Copiado!' })).toBeInTheDocument();
    await act(async () => void vi.advanceTimersByTime(2000));
    expect(screen.getByRole('button', { name: 'Copiar' })).toBeInTheDocument();
  });

  it('closes by "Entendido"', () => {
    const onClose = vi.fn();
    render(<ExtensionGuideDialog onClose={onClose} />);
    fireEvent.click(screen.getByRole('button', { name: 'Entendido' }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
