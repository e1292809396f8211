// The page with a vault of 10,000 items and with hostile text, in a real browser over the real backend.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { LoginPayload } from '../src/api/types';
import { login } from '../src/test/records';
import { largeVaultItems, largeVaultTitle } from '../src/test/large-vault';
import { useBrowserSessions } from './browser';
import { createVault, cutTexts, seedVault, showAll } from './seeded-vault';

const browser = useBrowserSessions();
const ITEMS = largeVaultItems(10_000);
// Screenshots for a person to look at; the checks themselves are measured in the page.
const SHOTS = join(import.meta.dirname, '..', 'test-results');

async function openLargeVault(): Promise<Page> {
  const { page } = await browser.open();
  await createVault(page, browser.url());
  await seedVault(page, ITEMS);
  return page;
}

// Seeding 10,000 items goes through a create, a save and an unlock of the real backend.
const HEAVY = 240_000;

const rowTitle = (page: Page, title: string) => page.getByRole('listitem').getByRole('button', { name: title, exact: true });

describe('a vault of 10,000 items', () => {
  it.each([
    { width: 1080, height: 720 },
    { width: 860, height: 580 },
  ])('lays the dashboard out without a cut label at $width×$height', async (size) => {
    const page = await openLargeVault();
    await page.setViewportSize(size);
    await mkdir(SHOTS, { recursive: true });
    const shot = (part: string) => join(SHOTS, `dashboard-${size.width}x${size.height}-${part}.png`);
    await page.screenshot({ path: shot('top') });
    await page.locator('main').evaluate((main) => main.scrollTo(0, main.scrollHeight));
    await page.screenshot({ path: shot('end') });
    expect(await cutTexts(page)).toEqual([]);
  }, HEAVY);

  it('keeps a few thousand elements in the document and reaches the last row by scrolling, by keyboard and by search', async () => {
    const page = await openLargeVault();
    await showAll(page);
    await rowTitle(page, largeVaultTitle(0)).waitFor();
    expect(await page.evaluate(() => document.getElementsByTagName('*').length)).toBeLessThanOrEqual(5_000);

    const list = page.getByRole('list', { name: 'Itens do cofre' });
    await list.evaluate((ul) => ul.parentElement?.scrollTo(0, ul.scrollHeight));
    await rowTitle(page, largeVaultTitle(9_999)).waitFor();
    await list.evaluate((ul) => ul.parentElement?.scrollTo(0, 0));

    await rowTitle(page, largeVaultTitle(0)).focus();
    await page.keyboard.press('End');
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe(largeVaultTitle(9_999));
    await expect(rowTitle(page, largeVaultTitle(9_999)).isVisible()).resolves.toBe(true);
    // Tab walks on through the rows' buttons, the next rows drawn as the focus arrives.
    await page.keyboard.press('Home');
    for (let i = 0; i < 60; i += 1) await page.keyboard.press('Tab');
    const tabbed = await page.evaluate(() => document.activeElement?.closest('li')?.getAttribute('aria-posinset'));
    expect(Number(tabbed)).toBeGreaterThan(15);

    await page.keyboard.press('Control+f');
    // The field takes the focus a moment after the shortcut; keys typed before then would reach the row.
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Pesquisar');
    await page.keyboard.type(largeVaultTitle(9_998));
    await expect.poll(() => page.getByRole('listitem').count()).toBe(1);
    await rowTitle(page, largeVaultTitle(9_998)).click();
    await page.getByRole('dialog', { name: largeVaultTitle(9_998) }).waitFor();
  }, HEAVY);

  it('draws only the authenticator cards near the view, in places that hold still, down to the last code', async () => {
    const page = await openLargeVault();
    await page.getByRole('button', { name: /^Autenticador \(2FA\)/ }).click();
    const codes = ITEMS.filter((item) => (item.data as { Login?: LoginPayload }).Login?.totp_secret).length;
    await page.getByRole('heading', { name: /Autenticador/ }).getByText(`${codes} códigos`).waitFor();
    const grid = page.getByRole('list', { name: 'Códigos 2FA' });
    await expect.poll(() => grid.locator('[data-slot="hollow-card"]').count()).toBeGreaterThan(codes - 40);
    const drawn = () => grid.locator('[data-slot="code"]');
    await expect(drawn().count()).resolves.toBeLessThan(40);
    const height = () => grid.evaluate((ul) => ul.getBoundingClientRect().height);
    const before = await height();

    await page.locator('[data-slot="main-area"] .overflow-y-auto').first().evaluate((scroller) => scroller.scrollTo(0, scroller.scrollHeight));
    const lastTitle = ITEMS.filter((item) => (item.data as { Login?: LoginPayload }).Login?.totp_secret).at(-1)!.title;
    const last = grid.getByRole('listitem').last();
    await expect.poll(() => last.getByRole('button', { name: lastTitle, exact: true }).count()).toBe(1);
    await expect.poll(() => last.locator('[data-slot="code"]').textContent(), { timeout: 10_000 }).toMatch(/^\d{3} \d{3}$/);
    await expect(drawn().count()).resolves.toBeLessThan(40);
    // The cards that left the view kept their places: the grid is as tall as before.
    await expect(height()).resolves.toBe(before);
  }, HEAVY);
});

const HOSTILE: { name: string; title: string; login?: Partial<LoginPayload>; notes?: string }[] = [
  { name: 'a title of 12,500 words', title: 'palavra '.repeat(12_500).trim() },
  { name: 'a long unbroken word in the title', title: `Banco${'x'.repeat(2_000)}` },
  { name: 'long notes', title: 'Notas longas', notes: `${'linha da nota\n'.repeat(3_000)}${'y'.repeat(3_000)}` },
  { name: 'right-to-left text', title: `كلمة مرور البنك \u202Eexe.txt ${'مرحبا '.repeat(300)}`, notes: 'שלום '.repeat(500) },
  { name: 'an empty title', title: '' },
  { name: 'long login values', title: 'Valores longos', login: { username: 'u'.repeat(2_000), password: 'p'.repeat(5_000), url: `https://${'a'.repeat(3_000)}.com` } },
];

/** Whether each named button of the dialog lies wholly in the window and is what a click at its centre hits. */
function reachable(page: Page, names: string[]) {
  return page.getByRole('dialog').evaluate((dialog, wanted) => {
    const answer: Record<string, boolean> = {};
    for (const name of wanted) {
      const button = dialog.querySelector<HTMLElement>(`button[aria-label="${name}"]`);
      const box = button?.getBoundingClientRect();
      answer[name] =
        !!button &&
        !!box &&
        box.top >= 0 &&
        box.left >= 0 &&
        box.bottom <= window.innerHeight &&
        box.right <= window.innerWidth &&
        button.contains(document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2));
    }
    return answer;
  }, names);
}

describe('the item detail with hostile text', () => {
  // One vault holds every case; each is opened, checked and closed in turn.
  it('keeps the password and its buttons in reach, and the title clear of the buttons, for every case', async () => {
    const { page, problems } = await browser.open();
    await createVault(page, browser.url());
    await seedVault(page, HOSTILE.map((c) => login({ password: 'S3nha!', ...c.login }, { title: c.title, notes: c.notes ?? null })));
    await showAll(page);
    const buttons = ['Mostrar senha', 'Copiar senha', 'Editar item', 'Excluir item', 'Fechar'];
    for (const [index, hostile] of HOSTILE.entries()) {
      await page.getByRole('listitem').nth(index).locator('[data-row-title]').click();
      const dialog = page.getByRole('dialog');
      await dialog.waitFor();

      expect.soft(await reachable(page, buttons), hostile.name).toEqual(Object.fromEntries(buttons.map((b) => [b, true])));
      const [title, edit] = await Promise.all([dialog.locator('h2').boundingBox(), dialog.getByRole('button', { name: 'Editar item' }).boundingBox()]);
      expect.soft(title!.x + title!.width, hostile.name).toBeLessThanOrEqual(edit!.x);
      expect.soft(await dialog.locator('h2').getAttribute('title'), hostile.name).toBe(hostile.title);

      await dialog.getByRole('button', { name: 'Mostrar senha' }).click({ timeout: 5_000 });
      await dialog.getByRole('button', { name: 'Copiar senha' }).click({ timeout: 5_000 });
      await dialog.getByRole('button', { name: 'Fechar' }).click({ timeout: 5_000 });
      await dialog.waitFor({ state: 'detached' });
    }
    expect(problems).toEqual([]);
  }, HEAVY);
});
