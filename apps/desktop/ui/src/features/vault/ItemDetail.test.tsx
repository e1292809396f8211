import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { onAnnounce } from '../../lib/announce';
import { onCopyToClipboard } from '../../lib/clipboard';
import { createFakeApi } from '../../test/fake-api';
import { renderWithApi } from '../../test/renderWithApi';
import ItemDetail from './ItemDetail';
import { login } from '../../test/records';

describe('ItemDetail', () => {
  let writeText: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    vi.useFakeTimers();
    writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
  });
  afterEach(() => vi.useRealTimers());

  const show = (api = createFakeApi()) => {
    const item = login({ url: 'exemplo.com', password: 'segredo', totp_secret: 'JBSWY3DPEHPK3PXP' });
    renderWithApi(<ItemDetail item={item} onClose={vi.fn()} onEdit={vi.fn()} onDelete={vi.fn()} />, api);
    return api;
  };

  it('polls the gateway for the code', async () => {
    const api = show(createFakeApi({ getTotpToken: async () => ['987654', 12] }));
    await act(async () => {});
    expect(document.querySelector('[data-slot="totp-code"]')).toHaveTextContent('987 654');
    await act(async () => void (await vi.advanceTimersByTimeAsync(2000)));
    expect(api.getTotpToken).toHaveBeenCalledTimes(3);
    expect(api.getTotpToken).toHaveBeenCalledWith('JBSWY3DPEHPK3PXP');
  });

  it('opens the address through the gateway, never by navigating', () => {
    const api = show();
    const before = window.location.href;
    fireEvent.click(screen.getByRole('button', { name: 'exemplo.com' }));
    expect(api.openExternalUrl).toHaveBeenCalledWith('https://exemplo.com');
    expect(window.location.href).toBe(before);
  });

  it('copies through the page copy action, which arms the clearing and announces the copy', () => {
    const armed = vi.fn();
    const said = vi.fn();
    const stop = onCopyToClipboard(armed);
    const quiet = onAnnounce(said);
    show();
    fireEvent.click(screen.getByRole('button', { name: 'Copiar senha' }));
    stop();
    quiet();
    expect(writeText).toHaveBeenCalledWith('segredo');
    expect(armed).toHaveBeenCalledWith('segredo');
    expect(said).toHaveBeenCalledWith('Senha copiada');
  });
});
