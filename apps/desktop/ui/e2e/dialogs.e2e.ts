// The import, settings and emergency kit dialogs in a real browser over the real backend: an export
// file through the file input, the auto-lock choice, and the kit as it comes out of the printer.
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { useBrowserSessions, type Session } from './browser';
import { greysIn, readPrintedPage, wordBox, type PrintedPage } from './printed-page';

const MASTER = 'senha-mestra-e2e';

const browser = useBrowserSessions();

const scratch: string[] = [];
afterEach(async () => {
  for (const dir of scratch.splice(0)) await rm(dir, { recursive: true, force: true });
});

async function scratchDir() {
  const dir = await mkdtemp(join(tmpdir(), 'tarvek-e2e-files-'));
  scratch.push(dir);
  return dir;
}

const dashboardShown = (page: Page) => page.getByRole('heading', { name: /Painel Principal/ }).waitFor();

async function createVault(session: Session) {
  const { page } = session;
  await page.goto(browser.url());
  await page.getByLabel('Nome do Cofre').fill('Casa da Praia');
  await page.getByLabel('Crie sua Senha Mestra *').fill(MASTER);
  await page.getByLabel('Confirme a Senha Mestra *').fill(MASTER);
  await page.getByRole('button', { name: 'Criar Cofre' }).click();
  await dashboardShown(page);
}

async function unlock(page: Page) {
  await page.getByLabel('Digite sua Senha Mestra para Desbloquear').fill(MASTER);
  await page.getByRole('button', { name: 'Desbloquear Cofre' }).click();
  await dashboardShown(page);
}

const sidebar = (page: Page) => page.locator('aside');

const EXPORT = [
  'Website name,Website URL,Login,Password,Comment',
  'Correio,https://mail.example.org,ana@example.org,senha-correio-1,',
  'Banco,https://banco.example.org,ana.banco,senha-banco-22,conta corrente',
  '',
].join('\r\n');

describe('dialogs over the real backend', () => {
  it('imports an export file chosen in the file input into a folder, and the items are there after a restart', async () => {
    const session = await browser.open();
    const { page, problems } = session;
    await createVault(session);
    const file = join(await scratchDir(), 'kaspersky.csv');
    await writeFile(file, EXPORT);

    await sidebar(page).getByRole('button', { name: 'Importar do Kaspersky' }).click();
    await page.getByLabel('Importar para qual pasta?').selectOption('Work');
    await page.locator('input[type=file]').setInputFiles(file);
    // A text area's value shows line ends as LF.
    await expect.poll(() => page.getByLabel('Ou cole o texto exportado diretamente:').inputValue()).toBe(EXPORT.replaceAll('\r\n', '\n'));
    await expect(page.getByText('kaspersky.csv').count()).resolves.toBe(1);
    await page.getByRole('button', { name: /Iniciar Importação/ }).click();
    // The notice, and the live region that reads it out, after it in the document.
    await page.getByText('📥 2 itens importados com sucesso do Kaspersky!').first().waitFor();
    await expect(page.getByRole('dialog').count()).resolves.toBe(0);
    await page.getByText('2 itens protegidos').waitFor();

    await session.host.close();
    const again = await browser.open({ dataDir: session.dataDir });
    await again.page.goto(browser.url());
    await unlock(again.page);
    await sidebar(again.page).getByRole('button', { name: 'Trabalho & Estudos' }).click();
    await sidebar(again.page).getByRole('button', { name: /^Contas/ }).click();
    for (const title of ['Correio', 'Banco']) await again.page.getByText(title, { exact: true }).waitFor();
    expect(problems).toEqual([]);
  });

  it('says so when an export holds nothing it recognises, and leaves the vault file alone', async () => {
    const session = await browser.open();
    const { page, host } = session;
    await createVault(session);
    const before = await host.call('unlock_vault', { masterPassword: MASTER });
    await sidebar(page).getByRole('button', { name: 'Importar do Kaspersky' }).click();
    await page.getByLabel('Ou cole o texto exportado diretamente:').fill('isto não é uma exportação');
    await page.getByRole('button', { name: /Iniciar Importação/ }).click();
    await page.getByText('Nenhuma conta foi identificada no arquivo fornecido. Verifique o formato exportado.').waitFor();
    await expect(host.call('unlock_vault', { masterPassword: MASTER })).resolves.toEqual({ ...before, id: expect.any(Number) });
  });

  it('locks after one idle minute once "1 min" is chosen, and keeps the choice after a reload', async () => {
    const session = await browser.open();
    const { page } = session;
    await page.clock.install();
    await createVault(session);
    await sidebar(page).getByRole('button', { name: /^Configurações/ }).click();
    await page.getByRole('button', { name: '1 min' }).click();
    await page.getByText('Preferências salvas!').waitFor();
    await expect(page.evaluate(() => localStorage.getItem('tarvek_autolock_minutes'))).resolves.toBe('1');
    await page.getByRole('dialog').getByRole('button', { name: 'Fechar' }).last().click();

    await page.clock.fastForward('00:50');
    await expect(page.getByRole('button', { name: 'Bloquear Cofre', exact: true }).isVisible()).resolves.toBe(true);
    await page.clock.fastForward('00:15');
    await page.getByLabel('Digite sua Senha Mestra para Desbloquear').waitFor();

    await page.reload();
    await unlock(page);
    await sidebar(page).getByRole('button', { name: /^Configurações/ }).click();
    await expect(page.getByRole('button', { name: '1 min' }).getAttribute('aria-pressed')).resolves.toBe('true');
  });

  it('keeps the keyboard inside an open dialog over its blurred backdrop, and gives focus back when it closes', async () => {
    const session = await browser.open();
    const { page } = session;
    await createVault(session);
    const opener = sidebar(page).getByRole('button', { name: /^Configurações/ });
    await opener.click();
    const dialog = page.getByRole('dialog');
    await dialog.waitFor();
    const focusInDialog = () => page.evaluate(() => document.querySelector('[role="dialog"]')?.contains(document.activeElement) === true);
    await expect.poll(focusInDialog).toBe(true);
    // The default backdrop: what the overlay covers is blurred by 4px, the dialog not at all.
    const blurs = () =>
      page.evaluate(() => {
        const overlay = document.querySelector('[role="dialog"]')!.parentElement!;
        const covered = [...overlay.parentElement!.children].filter((element) => element !== overlay);
        const dialogBranch = [];
        for (let element: Element | null = overlay; element; element = element.parentElement) dialogBranch.push(element);
        return {
          covered: covered.length > 0 && covered.every((element) => getComputedStyle(element).filter === 'blur(4px)'),
          dialog: [...dialogBranch, ...overlay.querySelectorAll('*')].map((element) => getComputedStyle(element).filter).filter((f) => f !== 'none'),
        };
      });
    await expect(blurs()).resolves.toEqual({ covered: true, dialog: [] });

    for (const key of ['Tab', 'Shift+Tab']) {
      for (let press = 0; press < 50; press += 1) {
        await page.keyboard.press(key);
        expect(await focusInDialog(), `${key} press ${press + 1}`).toBe(true);
      }
    }
    await dialog.getByRole('button', { name: 'Fechar' }).last().click();
    await expect(dialog.count()).resolves.toBe(0);
    await expect.poll(() => opener.evaluate((element) => element === document.activeElement)).toBe(true);
  });

  it('prints the kit alone: the sheet, the typed password or the handwriting line, and none of the controls', async () => {
    const session = await browser.open();
    const { page } = session;
    await createVault(session);
    const dir = await scratchDir();
    // A small window: the sheet scrolls in the dialog, yet prints whole.
    await page.setViewportSize({ width: 900, height: 520 });
    await sidebar(page).getByRole('button', { name: 'Kit de Emergência' }).click();

    let printed: PrintedPage;
    const printedText = async (name: string) => {
      const pdf = join(dir, `${name}.pdf`);
      // Backgrounds printed too, as a print dialog may be told to.
      await page.pdf({ path: pdf, format: 'A4', printBackground: true });
      printed = readPrintedPage(pdf);
      return execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ');
    };
    // Below the sheet's last line (and its padding and border) the paper stays white.
    const whiteBelowSheet = () => {
      const last = wordBox(printed, 'passaportes).');
      const below = greysIn(printed, { xMin: 0, yMin: last.yMax + 40, xMax: printed.width, yMax: printed.height });
      expect(below.length).toBeGreaterThan(0);
      expect(below[0], 'darkest grey below the sheet').toBeGreaterThan(245);
    };
    // The box holding `word`: light paper just above the line, dark ink on it.
    const lightBoxWithDarkText = (word: string) => {
      const box = wordBox(printed, word);
      const paper = greysIn(printed, { xMin: box.xMin, yMin: box.yMin - 8, xMax: box.xMax, yMax: box.yMin - 2 });
      expect(paper[Math.floor(paper.length / 2)], `paper around "${word}"`).toBeGreaterThan(230);
      expect(greysIn(printed, box)[0], `ink of "${word}"`).toBeLessThan(110);
    };
    const sheetTexts = [
      'Kit de Emergência do Cofre',
      'Casa da Praia',
      '0 itens salvos',
      'Instrução Importante:',
      'Guarde esta folha junto aos documentos vitais da casa',
    ];
    const controlTexts = [
      'Imprimir Kit (PDF)',
      'Fechar',
      'Dica: Salve como PDF',
      'Documento físico de recuperação',
      'Digitar para imprimir',
      'Deixar espaço em branco',
      'Digite a senha mestra para ser impressa',
      'Painel Principal',
      'Bloquear Cofre',
    ];

    await page.getByRole('button', { name: 'Digitar para imprimir' }).click();
    await page.getByPlaceholder('Digite a senha mestra para ser impressa neste documento...').fill('cavalo-bateria-42');
    const typed = await printedText('typed');
    for (const text of [...sheetTexts, 'cavalo-bateria-42']) expect(typed).toContain(text);
    for (const text of [...controlTexts, 'Escreva a lápis']) expect(typed).not.toContain(text);
    whiteBelowSheet();
    lightBoxWithDarkText('cavalo-bateria-42');

    await page.getByRole('button', { name: 'Deixar espaço em branco' }).click();
    const blank = await printedText('blank');
    for (const text of [...sheetTexts, '(Escreva a lápis ou caneta aqui)']) expect(blank).toContain(text);
    for (const text of [...controlTexts, 'cavalo-bateria-42']) expect(blank).not.toContain(text);
    whiteBelowSheet();
    lightBoxWithDarkText('(Escreva');
  });
});
