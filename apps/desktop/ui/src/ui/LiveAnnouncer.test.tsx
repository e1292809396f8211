import { act, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { announce } from '../lib/announce';
import LiveAnnouncer from './LiveAnnouncer';

describe('LiveAnnouncer', () => {
  it('is a polite live region from the start, empty until something is announced', () => {
    render(<LiveAnnouncer />);
    const region = screen.getByRole('status');
    expect(region).toHaveAttribute('aria-live', 'polite');
    expect(region).toBeEmptyDOMElement();
    expect(region).toHaveClass('sr-only');
  });

  it('holds the last text, and changes for the same text said again so that it is read again', () => {
    render(<LiveAnnouncer />);
    const region = screen.getByRole('status');
    act(() => announce('Senha copiada'));
    expect(region.textContent).toBe('Senha copiada');
    act(() => announce('Senha copiada'));
    expect(region.textContent).toBe('Senha copiada\u00a0');
    act(() => announce('Senha copiada'));
    expect(region.textContent).toBe('Senha copiada');
    act(() => announce('Código copiado'));
    expect(region.textContent).toBe('Código copiado');
  });

  it('ignores an empty text', () => {
    render(<LiveAnnouncer />);
    act(() => announce(''));
    expect(screen.getByRole('status')).toBeEmptyDOMElement();
  });
});
