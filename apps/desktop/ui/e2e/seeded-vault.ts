// A vault created through the page and then filled straight through the bridge: thousands of items, or
// items with text no editor form would let a person type, without driving the editor for each.
import type { Page } from 'playwright-core';
import type { Vault, VaultItem } from '../src/api/types';

export const MASTER = 'senha-mestra-e2e';

type Invoke = (cmd: string, args: object) => Promise<unknown>;

/** One command through the page's own bridge object. */
export function invokeInPage(page: Page, cmd: string, args: object): Promise<unknown> {
  return page.evaluate(
    ([c, a]) => (window as unknown as { __TARVEK_BRIDGE__: { invoke: Invoke } }).__TARVEK_BRIDGE__.invoke(c as string, a as object),
    [cmd, args] as const,
  );
}

export async function createVault(page: Page, url: string) {
  await page.goto(url);
  await page.getByLabel('Nome do Cofre').fill('Cofre E2E');
  await page.getByLabel('Crie sua Senha Mestra *').fill(MASTER);
  await page.getByLabel('Confirme a Senha Mestra *').fill(MASTER);
  await page.getByRole('button', { name: 'Criar Cofre' }).click();
  await page.getByRole('heading', { name: /Painel Principal/ }).waitFor();
}

export const unlockField = (page: Page) => page.getByLabel('Digite sua Senha Mestra para Desbloquear');
export const unlockButton = (page: Page) => page.getByRole('button', { name: 'Desbloquear Cofre' });

export async function lock(page: Page) {
  await page.getByRole('button', { name: 'Bloquear Cofre', exact: true }).click();
  await unlockField(page).waitFor();
}

export async function unlock(page: Page) {
  await unlockField(page).fill(MASTER);
  await unlockButton(page).click();
  await page.getByRole('heading', { name: /Painel Principal/ }).waitFor();
}

/** Replaces the open vault's items in the backend, then locks and unlocks so the page reads them back. */
export async function seedVault(page: Page, items: VaultItem[]) {
  const vault = (await invokeInPage(page, 'unlock_vault', { masterPassword: MASTER })) as Vault;
  await invokeInPage(page, 'save_vault', { vault: { ...vault, items } });
  await lock(page);
  await unlock(page);
}

export const showAll = (page: Page) => page.getByRole('button', { name: /^Todas as entradas/ }).click();

/** The texts in the document that are cut (clipped or ellipsised) or run out of their tile, card or button. */
export function cutTexts(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const cut: string[] = [];
    for (const el of document.body.querySelectorAll<HTMLElement>('*')) {
      const ownText = [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent?.trim());
      if (!ownText || el.getClientRects().length === 0) continue;
      const text = el.textContent?.trim() ?? '';
      const style = getComputedStyle(el);
      if (style.overflowX !== 'visible' && el.scrollWidth > el.clientWidth + 1) {
        cut.push(`clipped: ${text}`);
        continue;
      }
      const range = document.createRange();
      range.selectNodeContents(el);
      const inner = range.getBoundingClientRect();
      const box = el.parentElement?.closest('button, section, header, aside, li, [role="dialog"]');
      if (!box) continue;
      const outer = box.getBoundingClientRect();
      if (inner.left < outer.left - 1 || inner.right > outer.right + 1 || inner.top < outer.top - 1 || inner.bottom > outer.bottom + 1) {
        cut.push(`outside its box: ${text}`);
      }
    }
    return cut;
  });
}
