// The tool screens over the real backend, with the page built against a range service of the test's
// own: health counts and score, the breach check's exchange, and live authenticator codes.
import { randomUUID } from 'node:crypto';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Vault, VaultItem } from '../src/api/types';
import { login as loginRecord, passkey as passkeyRecord } from '../src/test/records';
import { useBrowserSessions, type Session } from './browser';
import { buildPage } from './build-page';
import { sha1Hex, startRangeService, type RangeService } from './range-service';
import { servePage } from './serve-page';
import { totpAt } from './vault-totp';

const MASTER = 'senha-mestra-ferramentas';
const SECRET = 'GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ';

let range: RangeService;
const browser = useBrowserSessions(async () => {
  range = await startRangeService();
  const dist = await mkdtemp(join(tmpdir(), 'tarvek-e2e-tools-dist-'));
  buildPage(dist, { VITE_TARVEK_HIBP_BASE_URL: range.url });
  const served = await servePage(dist, range.url);
  return {
    ...served,
    close: async () => {
      await served.close();
      await range.close();
      await rm(dist, { recursive: true, force: true });
    },
  };
});

const stamp = { created_at: '2026-01-01T00:00:00.000Z', updated_at: '2026-01-01T00:00:00.000Z' };

const login = (title: string, password: string, totp: string | null = null): VaultItem =>
  loginRecord(
    { username: `${title.toLowerCase()}@casa.com`, password, url: `https://${title.toLowerCase()}.example`, totp_secret: totp },
    { id: randomUUID(), title, folder: 'Personal', ...stamp },
  );

const passkey = (title: string, rpId: string, userName: string): VaultItem =>
  passkeyRecord(
    { rp_id: rpId, user_name: userName, credential_id: randomUUID(), authenticator_type: '', created_at: stamp.created_at },
    { id: randomUUID(), title, folder: 'Personal', ...stamp },
  );

/**
 * What does not fit in the shown view: codes on more than one line, pills that wrap, and texts cut
 * short (or running out of their box) that no tooltip shows in full.
 */
function layoutProblems() {
  // Lines of text: the distinct tops of the text's boxes (icons beside the text left out).
  const lines = (element: Element) => {
    const tops: number[] = [];
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const range = document.createRange();
      range.selectNodeContents(node);
      for (const box of range.getClientRects()) {
        if (box.width > 0 && !tops.some((top) => Math.abs(top - box.top) < 4)) tops.push(box.top);
      }
    }
    return tops.length;
  };
  const problems: string[] = [];
  const main = document.querySelector('[data-slot="main-area"]')!;
  for (const code of main.querySelectorAll('[data-slot="code"]')) {
    if (lines(code) > 1 || code.scrollWidth > code.clientWidth) problems.push(`code "${code.textContent}" does not fit`);
  }
  for (const element of main.querySelectorAll<HTMLElement>('*')) {
    const text = element.textContent?.trim() ?? '';
    const ownText = [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent!.trim() !== '');
    if (!ownText || element.clientWidth === 0) continue;
    if (element.className.toString().includes('rounded-full') && lines(element) > 1) problems.push(`pill "${text}" wraps`);
    if (element.scrollWidth > element.clientWidth && element.title !== text) problems.push(`"${text}" is cut`);
  }
  return problems;
}

// Two short passwords, one shared by two logins, two of them breached; one login with a secret.
const ITEMS = [
  login('Banco', 'abc123'),
  login('Loja', 'senha-repetida-01'),
  login('Mercado', 'senha-repetida-01'),
  login('Email', 'Unica-Senha-Forte-2025', SECRET),
  login('Clube', 'curta'),
];
const PASSWORDS = ITEMS.map((i) => (i.data as { Login: { password: string } }).Login.password);

/** A new vault holding `items`, written by the backend and opened by the page. */
async function openVault(items: VaultItem[]): Promise<Session> {
  const session = await browser.open();
  const { page, host } = session;
  await page.goto(browser.url());
  await page.getByLabel('Nome do Cofre').fill('Cofre Ferramentas');
  await page.getByLabel('Crie sua Senha Mestra *').fill(MASTER);
  await page.getByLabel('Confirme a Senha Mestra *').fill(MASTER);
  await page.getByRole('button', { name: 'Criar Cofre' }).click();
  await page.getByRole('heading', { name: /Painel Principal/ }).waitFor();
  const vault = (await host.call('unlock_vault', { masterPassword: MASTER })).ok as Vault;
  await expect(host.call('save_vault', { vault: { ...vault, items } })).resolves.toMatchObject({ ok: null });
  await page.getByRole('button', { name: 'Bloquear Cofre', exact: true }).click();
  await page.getByLabel('Digite sua Senha Mestra para Desbloquear').fill(MASTER);
  await page.getByRole('button', { name: 'Desbloquear Cofre' }).click();
  await page.getByRole('heading', { name: /Painel Principal/ }).waitFor();
  return session;
}

const openHealth = async (page: Page) => {
  await page.getByRole('button', { name: /^Diagnóstico do Cofre/ }).click();
  const dialog = page.getByRole('dialog', { name: 'Saúde de Segurança da Casa' });
  await dialog.waitFor();
  return dialog;
};

describe('tool screens over the real backend', () => {
  it('fits authenticator codes and passkey cards at the smallest and the default window size', async () => {
    const passkeys = [
      passkey('Google', 'accounts.google.com', 'ana.souza@gmail.com'),
      passkey('GitHub', 'github.com', 'ana-dev'),
      passkey('Conta Microsoft da Família Souza', 'login.microsoftonline.com', 'familia.souza.compartilhada@outlook.com'),
    ];
    const withCodes = ['Banco', 'Loja', 'Conta Corrente Empresarial'].map((title) => login(title, 'senha-x-1', SECRET));
    const { page, problems } = await openVault([...withCodes, ...passkeys]);
    const dir = await mkdtemp(join(tmpdir(), 'tarvek-e2e-layout-'));
    try {
      for (const size of [{ width: 860, height: 580 }, { width: 1080, height: 720 }]) {
        await page.setViewportSize(size);
        await page.getByRole('button', { name: /^Autenticador \(2FA\)/ }).click();
        await page.getByRole('heading', { name: /Autenticador/ }).getByText('3 códigos').waitFor();
        await expect.poll(() => page.locator('[data-slot="code"]').first().textContent()).toMatch(/^\d{3} \d{3}$/);
        await page.screenshot({ path: join(dir, `authenticator-${size.width}.png`) });
        await expect(page.evaluate(layoutProblems), `authenticator at ${size.width}x${size.height}`).resolves.toEqual([]);

        await page.getByRole('button', { name: /^Chaves de Acesso/ }).first().click();
        await page.getByRole('heading', { name: /Chaves de Acesso/ }).getByText('3 chaves').waitFor();
        await page.screenshot({ path: join(dir, `passkeys-${size.width}.png`) });
        await expect(page.evaluate(layoutProblems), `passkeys at ${size.width}x${size.height}`).resolves.toEqual([]);
      }
    } finally {
      await rm(dir, { recursive: true, force: true });
    }
    expect(problems).toEqual([]);
  });

  it('keeps the "1 chave" pill on one line at the default window size', async () => {
    const { page } = await openVault([passkey('GitHub', 'github.com', 'ana-dev')]);
    await page.getByRole('button', { name: /^Chaves de Acesso/ }).first().click();
    await page.getByRole('heading', { name: /Chaves de Acesso/ }).getByText('1 chave', { exact: true }).waitFor();
    await expect(page.evaluate(layoutProblems)).resolves.toEqual([]);
  });

  it('rates the vault and finds the breached passwords sending only hash prefixes', async () => {
    range.requests.length = 0;
    range.failWith = null;
    range.breached = new Map([
      ['abc123', 3861493],
      ['senha-repetida-01', 12],
    ]);
    const { page, problems } = await openVault(ITEMS);
    // Two short passwords and one repeat.
    await page.getByRole('button', { name: 'Diagnóstico: 3 alertas' }).waitFor();

    const dialog = await openHealth(page);
    await expect(dialog.locator('[data-slot="score"]').textContent()).resolves.toBe('50%');
    await expect(dialog.locator('[data-slot="verdict"]').textContent()).resolves.toBe('Atenção necessária');
    for (const heading of ['Senhas Curtas ou Fáceis de Adivinhar (2)', 'Senhas Repetidas (2)', 'Contas sem 2FA / Duas Etapas (4)']) {
      await dialog.getByRole('heading', { name: heading }).waitFor();
    }

    await dialog.getByRole('button', { name: 'Verificar Agora' }).click();
    await dialog.getByText('3 Senha(s) Comprometida(s) Encontrada(s)!').waitFor();
    await expect(dialog.getByText('Vazada 3.861.493 vezes na internet!').count()).resolves.toBe(1);
    await expect(dialog.getByText('Vazada 12 vezes na internet!').count()).resolves.toBe(2);
    await expect(dialog.getByText(/Nenhuma senha sua apareceu/).count()).resolves.toBe(0);

    // One request per login, in vault order: the 5-digit prefix and the padding header, nothing more.
    const gets = range.requests.filter((r) => r.method === 'GET');
    expect(gets.map((r) => r.url)).toEqual(PASSWORDS.map((p) => `/range/${sha1Hex(p).slice(0, 5)}`));
    for (const request of range.requests) {
      const seen = JSON.stringify(request);
      for (const password of PASSWORDS) {
        expect(seen).not.toContain(password);
        expect(seen).not.toContain(sha1Hex(password).slice(5));
      }
    }
    for (const request of gets) expect(request.headers['add-padding']).toBe('true');

    // A row closes the dialog and opens the login.
    await dialog.getByRole('button', { name: /^Banco/ }).first().click();
    await page.getByRole('dialog', { name: /Banco/ }).waitFor();
    await expect(page.getByRole('dialog', { name: 'Saúde de Segurança da Casa' }).count()).resolves.toBe(0);
    expect(problems).toEqual([]);
  });

  it('says which passwords could not be checked instead of claiming no leaks', async () => {
    range.failWith = 503;
    range.breached = new Map();
    const { page, problems } = await openVault(ITEMS.slice(0, 2));
    const dialog = await openHealth(page);
    await dialog.getByRole('button', { name: 'Verificar Agora' }).click();
    await dialog.getByText('Não foi possível verificar 2 senha(s).', { exact: false }).waitFor();
    await expect(dialog.getByText(/Nenhuma senha sua apareceu/).count()).resolves.toBe(0);
    range.failWith = null;
    expect(problems).toEqual([]);
  });

  it('generates with the backend: 18 characters of all four classes, then a passphrase of 4 words', async () => {
    const { page, problems } = await openVault([]);
    await page.getByRole('button', { name: /^Gerador de Senhas/ }).click();
    const dialog = page.getByRole('dialog', { name: 'Gerador de Senhas Tarvek' });
    const shown = dialog.getByLabel('Senha gerada');
    await expect.poll(() => shown.textContent()).toMatch(/^.{18}$/);
    const password = (await shown.textContent())!;
    for (const cls of [/[A-Z]/, /[a-z]/, /[0-9]/, /[^A-Za-z0-9]/]) expect(password).toMatch(cls);
    expect(password).not.toMatch(/[lIO01]/);

    await dialog.getByRole('tab', { name: '🏡 Frase Doméstica (Fácil de Falar)' }).click();
    await expect.poll(() => shown.textContent()).toMatch(/^([A-Z][^-]*-){4}\d\d\D$/);
    await dialog.getByLabel('Incluir número no final').uncheck();
    await dialog.getByLabel('Incluir símbolo especial').uncheck();
    await expect.poll(() => shown.textContent()).toMatch(/^[A-Z][^-]*(-[A-Z][^-]*){3}$/);
    expect(problems).toEqual([]);
  });

  it('shows the stored secret’s code as the RFC 6238 reference computes it', async () => {
    const { page, problems } = await openVault(ITEMS);
    await page.getByRole('button', { name: /^Autenticador \(2FA\)/ }).click();
    await page.getByRole('heading', { name: /Autenticador/ }).getByText('1 código').waitFor();
    // The card is the list entry around its title button.
    const code = page.getByRole('listitem').filter({ has: page.getByRole('button', { name: 'Email', exact: true }) }).locator('[data-slot="code"]');
    await expect.poll(() => code.textContent(), { timeout: 10_000 }).toMatch(/^\d{3} \d{3}$/);
    // Compared at each reading; a step change between the two only delays the match.
    await expect
      .poll(async () => (await code.textContent())!.replace(' ', '') === totpAt(SECRET, Date.now() / 1000), { timeout: 10_000 })
      .toBe(true);
    await expect(page.getByRole('button', { name: 'Banco', exact: true }).count()).resolves.toBe(0);

    // The style sheet's countdown shows the seconds left of the clock's 30-second step, in bold rose-red
    // in the last 5, with the bar at the same share; read within one second of the clock.
    const card = page.getByRole('listitem').filter({ has: page.getByRole('button', { name: 'Email', exact: true }) });
    const reading = () =>
      card.evaluate((li) => {
        const before = Math.floor(Date.now() / 1000);
        const badge = li.querySelector<HTMLElement>('[data-slot="seconds-left"]')!;
        const count = badge.querySelector<HTMLElement>('.totp-seconds')!;
        const bar = li.querySelector<HTMLElement>('[data-slot="countdown-bar"]')!;
        const shown = {
          seconds: Number(getComputedStyle(count).getPropertyValue('--totp-left')),
          urgent: getComputedStyle(badge).fontWeight === '700' && getComputedStyle(li.querySelector('.totp-bar-urgent')!).opacity === '1',
          share: bar.getBoundingClientRect().width / bar.parentElement!.getBoundingClientRect().width,
        };
        return { before, after: Math.floor(Date.now() / 1000), ...shown };
      });
    await expect
      .poll(async () => {
        const { before, after, seconds, urgent, share } = await reading();
        const left = 30 - (before % 30);
        return before === after && seconds === left && urgent === left <= 5 && Math.abs(share - left / 30) < 0.01;
      }, { timeout: 10_000 })
      .toBe(true);
    expect(problems).toEqual([]);
  });
});
