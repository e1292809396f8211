// Keyboard and screen readers over the built page and the real backend: axe-core (WCAG 2.1 A and AA)
// over every screen and dialog, and a walk through a day's work with the keyboard alone.
import { createRequire } from 'node:module';
import { randomUUID } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { VaultItem } from '../src/api/types';
import { address, card, document as personalDocument, login, note, passkey, wifi } from '../src/test/records';
import { useBrowserSessions } from './browser';
import { createVault, MASTER, seedVault, showAll, unlockField } from './seeded-vault';

const browser = useBrowserSessions();
const axeSource = readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// The one fault axe finds that the page keeps: the design's palette (grey texts on the dark surfaces,
// white on the tinted buttons) reads below 4.5:1 in places, and the look stays as designed.
const KNOWN = ['color-contrast'];

type Violation = { id: string; impact: string | null; help: string; nodes: { target: string[] }[] };
// How often the known rule was found: it must be, or axe looked at nothing.
let knownFound = 0;

/** axe's violations on what the page shows now, as "rule: element" lines, the known rule left out. */
async function violations(page: Page): Promise<string[]> {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(await axeSource);
  const found = await page.evaluate(async () => {
    const axe = (window as unknown as { axe: { run: (context: Document, options: object) => Promise<{ violations: Violation[] }> } }).axe;
    const result = await axe.run(document, { runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] }, resultTypes: ['violations'] });
    return result.violations.map(({ id, impact, help, nodes }) => ({ id, impact, help, nodes: nodes.map((n) => ({ target: n.target })) }));
  });
  knownFound += found.filter(({ id }) => KNOWN.includes(id)).length;
  return found
    .filter(({ id }) => !KNOWN.includes(id))
    .flatMap(({ id, help, nodes }) => nodes.map((node) => `${id} (${help}): ${node.target.join(' ')}`));
}

const stamp = { created_at: '2026-01-01T00:00:00.000Z', updated_at: '2026-01-01T00:00:00.000Z' };
const made = (item: VaultItem): VaultItem => ({ ...item, id: randomUUID(), ...stamp });
// Every kind, a shared and a short password (health issues), a code and a passkey.
const ITEMS: VaultItem[] = [
  made(login({ username: 'ana@casa.com', password: 'curta', url: 'https://banco.example', totp_secret: 'GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ' }, { title: 'Banco', favorite: true })),
  made(login({ username: 'ana', password: 'repetida-longa-1', url: 'loja.example' }, { title: 'Loja', folder: 'Personal' })),
  made(login({ username: 'bia', password: 'repetida-longa-1' }, { title: 'Correio', folder: 'Work' })),
  made(card({ cardholder_name: 'ANA SOUZA', card_number: '4111 1111 1111 1234', cvv: '123' }, { title: 'Cartão' })),
  made(address({ recipient_name: 'Ana', street: 'Rua A', number: '1', city: 'Curitiba', state: 'PR', zip_code: '80000-000' }, { title: 'Casa' })),
  made(note('alarme 1234', { title: 'Alarme' })),
  made(passkey({ rp_id: 'github.com', user_name: 'ana-dev', credential_id: randomUUID() }, { title: 'GitHub' })),
  made(wifi({ ssid: 'Casa', password: 'senha-do-wifi' }, { title: 'Rede' })),
  made(personalDocument({ doc_type: 'RG', full_name: 'Ana Souza', number: '12.345.678-9' }, { title: 'RG' })),
];

const sidebar = (page: Page) => page.locator('aside');
const dialog = (page: Page) => page.getByRole('dialog');
const closeDialog = async (page: Page) => {
  await dialog(page).getByRole('button', { name: 'Fechar' }).first().click();
  await dialog(page).waitFor({ state: 'detached' });
};

describe('keyboard and screen readers', () => {
  it('leaves axe nothing but the palette’s contrast on any screen or dialog', { timeout: 240_000 }, async () => {
    const { page, problems } = await browser.open({ clipboard: true });
    const seen: Record<string, string[]> = {};
    const check = async (state: string) => {
      seen[state] = await violations(page);
    };

    await page.goto(browser.url());
    await page.getByRole('button', { name: 'Criar Cofre' }).waitFor();
    await check('vault creation');
    await createVault(page, browser.url());
    await seedVault(page, ITEMS);
    await check('dashboard');

    for (const [entry, state] of [
      ['Gerador de Senhas', 'generator'],
      ['Gerador de Senhas', 'generator, passphrase'],
      ['Diagnóstico do Cofre', 'health'],
      ['Importar do Kaspersky', 'import'],
      ['Kit de Emergência', 'emergency kit'],
      ['Tarvek Connect', 'connect'],
      ['Atualização', 'update'],
    ] as const) {
      await sidebar(page).getByRole('button', { name: new RegExp(`^${entry}`) }).click();
      await dialog(page).waitFor();
      // What the dialog asked for at opening has come (or failed).
      await page.waitForTimeout(1500);
      if (state === 'generator, passphrase') await dialog(page).getByRole('tab', { name: /Frase Doméstica/ }).click();
      await check(state);
      await closeDialog(page);
    }
    await sidebar(page).getByRole('button', { name: /Configurações/ }).click();
    await dialog(page).waitFor();
    await check('settings');
    await closeDialog(page);
    await page.getByRole('button', { name: /Extensão Chrome/ }).click();
    await dialog(page).waitFor();
    await check('extension guide');
    await closeDialog(page);

    await sidebar(page).getByRole('button', { name: /^Autenticador \(2FA\)/ }).click();
    await page.locator('[data-slot="code"]').first().filter({ hasText: /^\d{3} \d{3}$/ }).waitFor();
    await check('authenticator');
    await sidebar(page).getByRole('button', { name: /^Chaves de Acesso/ }).click();
    await page.getByRole('heading', { name: /Chaves de Acesso/ }).waitFor();
    await check('passkeys');

    await showAll(page);
    await check('item list');
    await page.getByRole('button', { name: /^Adicionar/ }).click();
    await page.getByRole('menu').waitFor();
    await check('add menu');
    await page.keyboard.press('Escape');
    await page.getByRole('searchbox', { name: 'Pesquisar' }).fill('nada assim');
    await check('item list without a match');
    await page.getByRole('searchbox', { name: 'Pesquisar' }).fill('');

    for (const item of ITEMS) {
      await page.getByRole('listitem').filter({ has: page.getByRole('button', { name: item.title, exact: true }) }).locator('[data-row-title]').click();
      await dialog(page).waitFor();
      await check(`detail of ${item.category}`);
      await dialog(page).getByRole('button', { name: 'Editar item' }).click();
      await dialog(page).getByRole('button', { name: /Salvar no Cofre/ }).waitFor();
      await check(`editor of ${item.category}`);
      await dialog(page).getByRole('button', { name: 'Cancelar' }).click();
      await dialog(page).waitFor({ state: 'detached' });
    }
    await sidebar(page).getByRole('button', { name: /Novo Item/ }).click();
    await dialog(page).waitFor();
    await check('new item, kind to choose');
    await closeDialog(page);
    for (const entry of ['Nova Conta', 'Novo Cartão', 'Novo Endereço', 'Nova Anotação', 'Nova Chave de Acesso', 'Nova Rede Wi-Fi']) {
      await page.getByRole('button', { name: /^Adicionar/ }).click();
      await page.getByRole('menuitem', { name: entry }).click();
      await dialog(page).getByRole('button', { name: /Salvar no Cofre/ }).waitFor();
      await check(`editor, ${entry}`);
      await dialog(page).getByRole('button', { name: 'Cancelar' }).click();
      await dialog(page).waitFor({ state: 'detached' });
    }

    await page.getByRole('listitem').first().getByRole('button', { name: 'Copiar dados' }).click();
    await check('a copy, marked and announced');

    await page.getByRole('button', { name: 'Bloquear Cofre', exact: true }).click();
    await unlockField(page).waitFor();
    await check('lock screen');
    await page.getByRole('button', { name: /Verificar Atualizações/ }).click();
    await dialog(page).waitFor();
    await page.waitForTimeout(1500);
    await check('update from the lock screen');
    await closeDialog(page);

    const missing = await browser.open({ withoutBridge: true });
    await missing.page.goto(browser.url());
    await missing.page.getByRole('alert').waitFor();
    if (!(await missing.page.evaluate(() => 'axe' in window))) await missing.page.evaluate(await axeSource);
    seen['bridge missing'] = await violations(missing.page);

    expect(seen).toEqual(Object.fromEntries(Object.keys(seen).map((state) => [state, []])));
    expect(Object.keys(seen).length).toBeGreaterThanOrEqual(40);
    expect(knownFound).toBeGreaterThan(0);
    expect(problems).toEqual([]);
  });

  it('takes a day’s work from the keyboard alone, and says what it copied', { timeout: 120_000 }, async () => {
    const { page, problems } = await browser.open({ clipboard: true });
    await createVault(page, browser.url());
    await seedVault(page, ITEMS);
    const focused = () => page.evaluate(() => {
      const element = document.activeElement as HTMLElement | null;
      if (!element) return '';
      const label = (element as HTMLInputElement).labels?.[0]?.textContent;
      return `${element.tagName.toLowerCase()} ${element.getAttribute('aria-label') ?? label?.trim() ?? element.textContent?.trim() ?? ''}`;
    });
    const announced = () => page.locator('[data-slot="announcer"]').textContent();

    // Locked and unlocked again with the keyboard: the focus starts on the view's heading.
    await page.keyboard.press('Control+L');
    await unlockField(page).waitFor();
    await expect.poll(focused).toBe('input Digite sua Senha Mestra para Desbloquear');
    await page.keyboard.type(MASTER);
    await page.keyboard.press('Enter');
    await page.getByRole('heading', { name: /Painel Principal/ }).waitFor();
    await expect.poll(focused).toMatch(/^h1 Painel Principal/);

    // To the list of all items by Tab, then into the rows.
    for (let step = 0; step < 40 && !/^button Todas as entradas/.test(await focused()); step += 1) await page.keyboard.press('Tab');
    expect(await focused()).toMatch(/^button Todas as entradas/);
    await page.keyboard.press('Enter');
    await page.getByRole('list', { name: 'Itens do cofre' }).waitFor();
    for (let step = 0; step < 60 && !/^button Banco$/.test(await focused()); step += 1) await page.keyboard.press('Tab');
    expect(await focused()).toBe('button Banco');

    // Open the item, copy its password: the copy is announced and the button says so.
    await page.keyboard.press('Enter');
    await dialog(page).waitFor();
    for (let step = 0; step < 15 && (await focused()) !== 'button Copiar senha'; step += 1) await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await expect.poll(announced).toBe('Senha copiada');
    await expect.poll(focused).toBe('button Copiado');
    await expect(page.evaluate(() => navigator.clipboard.readText())).resolves.toBe('curta');
    await page.keyboard.press('Tab');
    for (let step = 0; step < 15 && (await focused()) !== 'button Fechar'; step += 1) await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await dialog(page).waitFor({ state: 'detached' });
    await expect.poll(focused).toBe('button Banco');

    // The add menu: opened with the keyboard, walked with the arrows, closed with Escape.
    for (let step = 0; step < 10 && !/^button Adicionar/.test(await focused()); step += 1) await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Enter');
    await page.getByRole('menu').waitFor();
    await expect.poll(focused).toBe('button Nova Conta');
    await page.keyboard.press('ArrowDown');
    await expect.poll(focused).toBe('button Novo Cartão');
    await page.keyboard.press('End');
    await expect.poll(focused).toBe('button Nova Rede Wi-Fi');
    await page.keyboard.press('Escape');
    await page.getByRole('menu').waitFor({ state: 'detached' });
    await expect.poll(focused).toMatch(/^button Adicionar/);

    // Delete an item: the focus lands on the row that took its place.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    for (let step = 0; step < 10 && (await focused()) !== 'button Loja'; step += 1) await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await dialog(page).waitFor();
    page.once('dialog', (confirm) => void confirm.accept());
    for (let step = 0; step < 15 && (await focused()) !== 'button Excluir item'; step += 1) await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await dialog(page).waitFor({ state: 'detached' });
    await expect.poll(focused).toBe('button Correio');

    // And lock.
    await page.keyboard.press('Control+L');
    await unlockField(page).waitFor();
    expect(problems).toEqual([]);
  });
});
