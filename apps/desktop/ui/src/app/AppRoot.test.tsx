import { render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import AppRoot from './AppRoot';

afterEach(() => {
  delete window.__TARVEK_BRIDGE__;
});

describe('AppRoot', () => {
  it.each([
    { answer: true, text: 'Cofre encontrado' },
    { answer: false, text: 'Nenhum cofre' },
  ])('shows the vault_exists answer $answer', async ({ answer, text }) => {
    const invoke = vi.fn().mockResolvedValue(answer);
    window.__TARVEK_BRIDGE__ = { invoke };
    render(<AppRoot />);
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(invoke).toHaveBeenCalledWith('vault_exists', {});
  });
});
