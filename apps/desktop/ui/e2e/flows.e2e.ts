// The built page in a real browser over the real backend: create, lock, unlock, auto-lock and the
// clipboard clearing, as a person meets them.
import { readFile, readdir } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, inject, it } from 'vitest';
import { HAS_MASTER_KEY, PAIRED_DEVICE_KEY, VAULT_DATA_KEY } from '../src/api/preview';
import { useBrowserSessions } from './browser';

const MASTER = 'correta-123';

const browser = useBrowserSessions();

const open = browser.open;

const lockButton = (page: Page) => page.getByRole('button', { name: 'Bloquear Cofre', exact: true });
const unlockField = (page: Page) => page.getByLabel('Digite sua Senha Mestra para Desbloquear');

async function createVault(page: Page, name: string) {
  await page.getByLabel('Nome do Cofre').fill(name);
  await page.getByLabel('Crie sua Senha Mestra *').fill(MASTER);
  await page.getByLabel('Confirme a Senha Mestra *').fill(MASTER);
  await page.getByRole('button', { name: 'Criar Cofre' }).click();
  await lockButton(page).waitFor();
}

async function unlock(page: Page, password: string) {
  await unlockField(page).fill(password);
  await unlockField(page).press('Enter');
}

describe('the page over the real backend', () => {
  it('stops at an error screen, without any demo vault, when the bridge is missing', async () => {
    const { page, problems } = await open({ withoutBridge: true });
    await page.goto(browser.url());
    await expect(page.getByRole('alert').textContent()).resolves.toContain('Não foi possível falar com o Tarvek Passwords');
    await expect(page.evaluate(() => localStorage.length)).resolves.toBe(0);
    expect(problems).toEqual([]);
  });

  it('serves scripts that hold nothing of the development preview', async () => {
    const assets = join(inject('distDir'), 'assets');
    const names = (await readdir(assets)).filter((name) => name.endsWith('.js'));
    const scripts = await Promise.all(names.map((name) => readFile(join(assets, name), 'utf8')));
    for (const marker of [HAS_MASTER_KEY, VAULT_DATA_KEY, PAIRED_DEVICE_KEY, '[Web Mock]']) {
      expect(scripts.filter((text) => text.includes(marker)), marker).toEqual([]);
    }
  });

  it('names no Windows facility this build does not use', async () => {
    const dist = inject('distDir');
    const names = (await readdir(join(dist, 'assets'))).filter((name) => /\.(js|css)$/.test(name));
    const texts = await Promise.all([join(dist, 'index.html'), ...names.map((name) => join(dist, 'assets', name))].map((path) => readFile(path, 'utf8')));
    for (const claim of ['Windows Hello', 'TPM', 'PIN do Windows']) {
      expect(texts.filter((text) => text.includes(claim)), claim).toEqual([]);
    }
  });

  it('creates a vault, locks it, refuses a wrong password and opens with the right one, also after a reload', async () => {
    const { page, host, problems } = await open();
    await page.goto(browser.url());
    await expect(page.title()).resolves.toBe('Tarvek Passwords - Cofre Soberano');
    await page.getByRole('button', { name: 'Criar Cofre' }).waitFor();

    await createVault(page, 'Casa');
    await expect(host.call('vault_exists', {})).resolves.toEqual({ id: expect.any(Number), ok: true });

    await lockButton(page).click();
    await unlockField(page).waitFor();
    expect(await page.getByRole('button', { name: 'Criar Cofre' }).count()).toBe(0);

    await unlock(page, 'errada-000');
    await expect(page.getByRole('alert').textContent()).resolves.toBe('Senha incorreta. Tente novamente.');
    await expect(unlockField(page).inputValue()).resolves.toBe('errada-000');

    await unlock(page, MASTER);
    await lockButton(page).waitFor();

    await page.reload();
    await unlockField(page).waitFor();
    await unlock(page, MASTER);
    await lockButton(page).waitFor();
    expect(problems).toEqual([]);
  });

  it('locks at once while a save never answers, leaving no item in the document', async () => {
    const { page, context } = await open();
    await page.goto(browser.url());
    await createVault(page, 'Casa');
    // From here on the backend never answers a save.
    await context.route((url) => url.pathname === '/__tarvek-host-call' && url.searchParams.get('cmd') === 'save_vault', () => undefined);
    await page.getByRole('button', { name: 'Novo Item' }).click();
    const editor = page.getByRole('dialog', { name: 'Adicionar ao Cofre' });
    await editor.getByRole('button', { name: 'Nota', exact: true }).click();
    await editor.getByLabel('Título / Nome do Serviço *').fill('Cofre do Banco');
    await editor.getByLabel('Conteúdo Criptografado', { exact: true }).fill('segredo-guardado-42');
    await editor.getByRole('button', { name: 'Salvar no Cofre' }).click();
    await page.locator('aside').getByRole('button', { name: /^Anotações/ }).click();
    await page.getByText('Cofre do Banco').first().waitFor();

    await lockButton(page).click();
    await unlockField(page).waitFor({ timeout: 1000 });
    const html = await page.content();
    for (const text of ['Cofre do Banco', 'segredo-guardado-42']) expect(html).not.toContain(text);
  });

  it('locks on Ctrl+L, as the lock button says', async () => {
    const { page } = await open();
    await page.goto(browser.url());
    await createVault(page, 'Casa');
    await page.getByRole('heading', { name: /Painel Principal/ }).click();
    await page.keyboard.press('Control+L');
    await unlockField(page).waitFor();
    await unlock(page, MASTER);
    await lockButton(page).waitFor();
  });

  it('locks itself after five idle minutes, counted from the last activity', async () => {
    const { page } = await open();
    await page.clock.install();
    await page.goto(browser.url());
    await createVault(page, 'Casa');

    await page.clock.fastForward('04:00');
    await page.mouse.move(40, 40);
    await page.mouse.move(80, 80);
    await page.clock.fastForward('04:00');
    expect(await lockButton(page).isVisible()).toBe(true);

    await page.clock.fastForward('01:05');
    await unlockField(page).waitFor();
  });

  it('clears what was copied after 30 seconds', async () => {
    const { page } = await open({ clipboard: true });
    await page.clock.install();
    await page.goto(browser.url());
    const name = page.getByLabel('Nome do Cofre');
    await name.fill('Casa de Praia');
    await name.selectText();
    await page.keyboard.press('ControlOrMeta+C');
    const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
    await expect(clipboard()).resolves.toBe('Casa de Praia');

    await page.clock.fastForward('00:29');
    await expect(clipboard()).resolves.toBe('Casa de Praia');
    await page.clock.fastForward('00:02');
    await expect.poll(clipboard, { timeout: 10_000 }).toBe('');
  });

  const CLEARED = '🧹 Área de transferência limpa por segurança.';

  /** A vault open on the dashboard, and a password copied from the generator; answers the copied text. */
  async function copiedFromGenerator(page: Page) {
    await page.clock.install();
    await page.goto(browser.url());
    await createVault(page, 'Casa');
    await page.locator('aside').getByRole('button', { name: 'Gerador de Senhas' }).click();
    const dialog = page.getByRole('dialog');
    const result = dialog.getByRole('group', { name: 'Senha gerada' });
    await expect.poll(() => result.textContent()).not.toBe('');
    const copied = (await result.textContent())!;
    await dialog.getByRole('button', { name: 'Copiar senha' }).click();
    await expect(page.locator('[data-slot="announcer"]').textContent()).resolves.toBe('Senha copiada');
    await dialog.getByRole('button', { name: 'Fechar' }).click();
    return copied;
  }

  it('empties the clipboard that still holds the copy after 30 seconds, with the notice', async () => {
    const { page, problems } = await open({ clipboard: true });
    const copied = await copiedFromGenerator(page);
    const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
    await expect(clipboard()).resolves.toBe(copied);
    await page.clock.fastForward('00:31');
    await expect.poll(clipboard, { timeout: 10_000 }).toBe('');
    // The notice, and the live region that reads it out, after it in the document.
    await page.getByText(CLEARED).first().waitFor();
    await expect(page.locator('[data-slot="announcer"]').textContent()).resolves.toBe(CLEARED);
    expect(problems).toEqual([]);
  });

  /** Whether the page's script heap still reaches `text`, after a full garbage collection. */
  async function heapHolds(page: Page, text: string) {
    const cdp = await page.context().newCDPSession(page);
    const chunks: string[] = [];
    cdp.on('HeapProfiler.addHeapSnapshotChunk', ({ chunk }) => void chunks.push(chunk));
    await cdp.send('HeapProfiler.enable');
    await cdp.send('HeapProfiler.collectGarbage');
    await cdp.send('HeapProfiler.takeHeapSnapshot', { reportProgress: false });
    await cdp.detach();
    return chunks.join('').includes(JSON.stringify(text).slice(1, -1));
  }

  it("keeps what another program copied after the page's copy, says nothing, and lets go of its copy", async () => {
    const { page, problems } = await open({ clipboard: true });
    const copied = await copiedFromGenerator(page);
    // Another program: a page of another browser context writes the same system clipboard.
    const other = await open({ clipboard: true });
    await other.page.goto(browser.url());
    await other.page.bringToFront();
    await other.page.evaluate(() => navigator.clipboard.writeText('texto de outro programa'));
    await page.bringToFront();
    const clipboard = () => page.evaluate(() => navigator.clipboard.readText());
    await expect(clipboard()).resolves.toBe('texto de outro programa');

    await page.clock.fastForward('00:31');
    // The clearing has run: it read the clipboard, found another text and left it.
    await page.clock.fastForward('00:05');
    await expect(clipboard()).resolves.toBe('texto de outro programa');
    await expect(page.getByText(CLEARED).count()).resolves.toBe(0);
    // The generated password was in no item: once the clearing has run, nothing of the page holds it.
    await expect(heapHolds(page, copied)).resolves.toBe(false);
    expect(problems).toEqual([]);
  });
});
