// Tarvek Connect end to end: the desktop page shows the phone link as a QR code, the test reads it
// from a screenshot as a phone camera would, and a second page plays the phone; pairing, then
// unlocking the locked desktop from the phone.
import type { Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { useBrowserSessions } from './browser';
import { openPhone, readQrCode, type Phone } from './phone';

const MASTER = 'senha-mestra-e2e';

const sessions = useBrowserSessions();
const cleanups: (() => Promise<void>)[] = [];
afterEach(async () => {
  for (const cleanup of cleanups.splice(0)) await cleanup();
});

const dialog = (page: Page) => page.getByRole('dialog');
const notice = (page: Page, text: string) => page.getByRole('status').filter({ hasText: text });

/** The link in the dialog's QR code, read from a screenshot of the dialog. */
async function scanDialog(desktop: Page, decoder: Page): Promise<URL> {
  await dialog(desktop).getByRole('img', { name: 'QR Code Tarvek Connect' }).waitFor();
  return new URL(await readQrCode(decoder, dialog(desktop)));
}

/** The scanned link's page, reached on loopback: the test never leaves this computer. */
function onLoopback(link: URL, phone: Phone): string {
  return `${phone.origin}${link.pathname}${link.search}`;
}

describe('pairing a phone and unlocking from it', () => {
  it('pairs through the QR code, then unlocks the locked desktop from the phone', { timeout: 180_000 }, async () => {
    const { page: desktop, host, problems } = await sessions.open({ server: true });
    const port = await host.serverPort;
    const phone = await openPhone(sessions.browser(), port);
    cleanups.push(phone.close);
    // A blank page of its own turns screenshots into pixels for the decoder.
    const decoder = await sessions.browser().newPage();
    cleanups.push(() => decoder.context().close());

    await desktop.goto(sessions.url());
    await desktop.getByLabel('Nome do Cofre').fill('Casa');
    await desktop.getByLabel('Crie sua Senha Mestra *').fill(MASTER);
    await desktop.getByLabel('Confirme a Senha Mestra *').fill(MASTER);
    await desktop.getByRole('button', { name: 'Criar Cofre' }).click();
    await desktop.getByRole('button', { name: 'Tarvek Connect Celular' }).click();
    await dialog(desktop).getByRole('heading', { name: 'Parear Celular' }).waitFor();

    const pairLink = await scanDialog(desktop, decoder);
    expect(pairLink.port).toBe(String(port));
    expect(pairLink.pathname).toBe('/mobile');
    expect(pairLink.searchParams.get('mode')).toBe('pair');
    expect(pairLink.searchParams.get('session')).toMatch(/^[0-9a-f-]{36}$/);

    await phone.page.goto(onLoopback(pairLink, phone));
    await phone.page.locator('#device-name-input').fill('iPhone da Ana');
    await phone.page.locator('#btn-pair').click();
    await phone.page.locator('#card-success').waitFor();

    await notice(desktop, '✨ Celular pareado com sucesso!').waitFor();
    await expect(dialog(desktop).count()).resolves.toBe(0);
    await desktop.getByText('Celular Pareado (Wi-Fi)').waitFor();

    await desktop.getByRole('button', { name: 'Bloquear Cofre', exact: true }).click();
    await desktop.getByRole('button', { name: 'Desbloquear com Celular (Face ID)' }).click();
    await dialog(desktop).getByRole('heading', { name: 'Desbloqueio com Celular' }).waitFor();
    await dialog(desktop).getByText('Aponte a câmera do celular pareado (iPhone da Ana).', { exact: false }).waitFor();

    const unlockLink = await scanDialog(desktop, decoder);
    expect(unlockLink.searchParams.get('mode')).toBe('unlock');
    expect(unlockLink.searchParams.get('session')).not.toBe(pairLink.searchParams.get('session'));

    await phone.page.goto(onLoopback(unlockLink, phone));
    await expect(phone.page.locator('#unlock-subtitle').textContent()).resolves.toBe(
      'Aparelho autorizado: iPhone da Ana. Toque abaixo para liberar seu cofre no PC.',
    );
    await phone.page.locator('#btn-unlock').click();
    await phone.page.locator('#card-success').waitFor();

    await notice(desktop, '✨ Desbloqueado com Reconhecimento Facial!').waitFor();
    await desktop.getByRole('button', { name: 'Bloquear Cofre', exact: true }).waitFor();
    await expect(dialog(desktop).count()).resolves.toBe(0);
    expect(problems).toEqual([]);
  });
});
