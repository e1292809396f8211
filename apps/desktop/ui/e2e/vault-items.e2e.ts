// The vault screens over the real backend: every kind the page creates survives save, lock and
// unlock; live TOTP codes; favourites and deletion persist.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Vault, VaultItem } from '../src/api/types';
import { useBrowserSessions, type Session } from './browser';
import { totpAt } from './vault-totp';

const MASTER = 'senha-mestra-e2e';
const SECRET = 'GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ';

const browser = useBrowserSessions();

async function openVault(): Promise<Session> {
  const session = await browser.open();
  const { page } = session;
  await page.goto(browser.url());
  await page.getByLabel('Nome do Cofre').fill('Cofre E2E');
  await page.getByLabel('Crie sua Senha Mestra *').fill(MASTER);
  await page.getByLabel('Confirme a Senha Mestra *').fill(MASTER);
  await page.getByRole('button', { name: 'Criar Cofre' }).click();
  await page.getByRole('heading', { name: /Painel Principal/ }).waitFor();
  return session;
}

async function unlock(page: Page) {
  await page.getByLabel('Digite sua Senha Mestra para Desbloquear').fill(MASTER);
  await page.getByRole('button', { name: 'Desbloquear Cofre' }).click();
  await page.getByRole('heading', { name: /Painel Principal/ }).waitFor();
}

async function lockAndUnlock(page: Page) {
  await page.getByRole('button', { name: 'Bloquear Cofre', exact: true }).click();
  await unlock(page);
}

/** The program started again over the same data directory: a new backend and a new page. */
async function restart(session: Session): Promise<Page> {
  await session.host.close();
  const again = await browser.open({ dataDir: session.dataDir });
  await again.page.goto(browser.url());
  await unlock(again.page);
  return again.page;
}

/**
 * What the backend holds now, read back through the page's own bridge. The page hands a save over once
 * the frame showing its change is drawn; this read waits for that frame, so it comes after the save.
 */
async function storedItems(page: Page): Promise<VaultItem[]> {
  const vault = await page.evaluate(async (master) => {
    await new Promise((drawn) => requestAnimationFrame(() => setTimeout(drawn, 0)));
    return (window as unknown as { __TARVEK_BRIDGE__: { invoke(c: string, a: object): Promise<unknown> } }).__TARVEK_BRIDGE__.invoke(
      'unlock_vault',
      { masterPassword: master },
    );
  }, MASTER);
  return (vault as Vault).items;
}

type NewItem = { kind: string; title: string; fields: Record<string, string> };

async function addItem(page: Page, { kind, title, fields }: NewItem) {
  await page.getByRole('button', { name: 'Novo Item' }).click();
  const editor = page.getByRole('dialog', { name: 'Adicionar ao Cofre' });
  await editor.getByRole('button', { name: kind, exact: true }).click();
  await editor.getByLabel('Título / Nome do Serviço *').fill(title);
  for (const [label, value] of Object.entries(fields)) await editor.getByLabel(label, { exact: true }).fill(value);
  await editor.getByRole('button', { name: 'Salvar no Cofre' }).click();
  await editor.waitFor({ state: 'detached' });
}

const showAll = (page: Page) => page.getByRole('button', { name: /^Todas as entradas/ }).click();
const row = (page: Page, title: string) => page.getByRole('listitem').filter({ has: page.getByRole('button', { name: title, exact: true }) });

const NEW_ITEMS: NewItem[] = [
  {
    kind: 'Senha',
    title: 'Gmail',
    fields: {
      'Site / Link (URL)': 'mail.exemplo.com',
      'Usuário ou E-mail': 'ana@exemplo.com',
      'Senha *': ' S3nha-Longa-2025! ',
      'Chave Secreta 2FA (TOTP) - Opcional': SECRET,
    },
  },
  { kind: 'Wi-Fi', title: 'Rede de Casa', fields: { 'Nome da Rede Wi-Fi (SSID)': 'Casa-5G', 'Senha do Wi-Fi': 'wifi-da-casa' } },
  { kind: 'Cartão', title: 'Nubank', fields: { 'Nome no Cartão': 'ana souza', 'Número do Cartão': '4111 1111 1111 1234', Ano: '29', CVV: '123' } },
  {
    kind: 'Endereço',
    title: 'Apartamento',
    fields: {
      'Nome do Destinatário': 'Ana Souza',
      'Logradouro / Rua': 'Rua das Acácias',
      Número: '42',
      Bairro: 'Centro',
      CEP: '80000-000',
      Cidade: 'Curitiba',
      Estado: 'PR',
    },
  },
  { kind: 'Passkey', title: 'GitHub', fields: { 'Site / Domínio (Relying Party) *': 'github.com', 'Conta / Usuário *': 'ana-dev' } },
  { kind: 'Nota', title: 'Alarme', fields: { 'Conteúdo Criptografado': 'Código: 4321\nPortão: 1234' } },
];

const STAMP = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?Z$/;

describe('vault items over the real backend', () => {
  it('stores every kind the page creates, through lock, unlock and restart', async () => {
    const session = await openVault();
    const { page, problems } = session;
    for (const item of NEW_ITEMS) await addItem(page, item);
    await lockAndUnlock(page);

    const items = await storedItems(page);
    // The newest item leads.
    expect(items.map((i) => i.title)).toEqual(['Alarme', 'GitHub', 'Apartamento', 'Nubank', 'Rede de Casa', 'Gmail']);
    for (const item of items) {
      expect(item).toMatchObject({ folder: 'Family', favorite: false, notes: null, tags: ['Família'] });
      expect(item.created_at).toMatch(STAMP);
      expect(item.updated_at).toMatch(STAMP);
    }
    const byTitle = Object.fromEntries(items.map((i) => [i.title, i]));
    expect(byTitle.Gmail!.data).toEqual({
      Login: { username: 'ana@exemplo.com', password: ' S3nha-Longa-2025! ', url: 'mail.exemplo.com', totp_secret: SECRET },
    });
    expect(byTitle['Rede de Casa']!.data).toEqual({ Wifi: { ssid: 'Casa-5G', password: 'wifi-da-casa', security: 'WPA3', hidden: false } });
    expect(byTitle.Nubank!.data).toEqual({
      CreditCard: {
        cardholder_name: 'ANA SOUZA',
        card_number: '4111111111111234',
        expiration_month: '12',
        expiration_year: '2029',
        cvv: '123',
        brand: 'Cartão Familiar',
        pin: null,
      },
    });
    expect(byTitle.Apartamento!.data).toEqual({
      Address: {
        recipient_name: 'Ana Souza',
        street: 'Rua das Acácias',
        number: '42',
        complement: null,
        neighborhood: 'Centro',
        city: 'Curitiba',
        state: 'PR',
        zip_code: '80000-000',
        country: 'Brasil',
        phone: null,
      },
    });
    expect(byTitle.GitHub!.data).toMatchObject({ Passkey: { rp_id: 'github.com', user_name: 'ana-dev', authenticator_type: 'Autenticador do sistema' } });
    expect(byTitle.Alarme!.data).toEqual({ SecureNote: { content: 'Código: 4321\nPortão: 1234' } });

    // The list reads them back with their summaries.
    await showAll(page);
    for (const [title, summary] of [
      ['Gmail', 'ana@exemplo.com'],
      ['Rede de Casa', 'SSID: Casa-5G'],
      ['Nubank', '\u2022\u2022\u2022\u2022 1234'],
      ['Apartamento', 'Rua das Acácias - Curitiba'],
      ['GitHub', 'ana-dev (github.com)'],
      ['Alarme', 'Nota Segura'],
    ]) {
      await expect(row(page, title!).getByText(summary!, { exact: true }).isVisible()).resolves.toBe(true);
    }
    expect(problems).toEqual([]);

    const restarted = await restart(session);
    expect(await storedItems(restarted)).toEqual(items);
  });

  it('keeps a four-digit card year whole', async () => {
    const session = await openVault();
    await addItem(session.page, { kind: 'Cartão', title: 'Itaú', fields: { Ano: '2029' } });
    const [card] = await storedItems(session.page);
    expect(card!.data).toMatchObject({ CreditCard: { expiration_year: '2029' } });
  });

  it('edits an item in place and keeps what the form does not show', async () => {
    const { page } = await openVault();
    await addItem(page, NEW_ITEMS[4]!);
    await addItem(page, NEW_ITEMS[1]!);
    const [, before] = await storedItems(page);
    await showAll(page);
    await row(page, 'GitHub').getByRole('button', { name: 'GitHub', exact: true }).click();
    await page.getByRole('dialog', { name: 'GitHub' }).getByRole('button', { name: 'Editar item' }).click();
    const editor = page.getByRole('dialog', { name: 'Editar Item' });
    await editor.getByLabel('Conta / Usuário *').fill('ana-nova');
    await editor.getByRole('button', { name: 'Salvar no Cofre' }).click();
    await editor.waitFor({ state: 'detached' });
    await lockAndUnlock(page);

    const [, after] = await storedItems(page);
    const key = (i: VaultItem) => (i.data as { Passkey: Record<string, string> }).Passkey;
    expect(after!.id).toBe(before!.id);
    expect(after!.created_at).toBe(before!.created_at);
    expect(key(after!)).toEqual({ ...key(before!), user_name: 'ana-nova' });
  });

  it('shows the live TOTP code of the current 30-second step', async () => {
    const { page } = await openVault();
    await addItem(page, NEW_ITEMS[0]!);
    await showAll(page);
    await row(page, 'Gmail').getByRole('button', { name: 'Gmail', exact: true }).click();
    const shown = page.getByRole('dialog').locator('[data-slot="totp-code"]');
    await expect.poll(() => shown.textContent(), { timeout: 10_000 }).toMatch(/^\d{3} \d{3}$/);
    // Compared with the reference at each reading; a step change between the two only delays the match.
    await expect
      .poll(async () => (await shown.textContent())!.replace(' ', '') === totpAt(SECRET, Date.now() / 1000), { timeout: 10_000 })
      .toBe(true);
  });

  it('un-starring in the favourites view removes the row, and it stays removed', async () => {
    const { page } = await openVault();
    await addItem(page, NEW_ITEMS[1]!);
    await addItem(page, NEW_ITEMS[5]!);
    await showAll(page);
    await row(page, 'Alarme').hover();
    await row(page, 'Alarme').getByRole('button', { name: 'Favoritar' }).click();
    await page.getByRole('button', { name: /^Favoritos/ }).click();
    await row(page, 'Alarme').waitFor();
    await expect(page.getByRole('listitem').count()).resolves.toBe(1);
    await row(page, 'Alarme').getByRole('button', { name: 'Remover dos favoritos' }).click();
    await page.getByText('Nenhum item encontrado').waitFor();
    await lockAndUnlock(page);
    const items = await storedItems(page);
    expect(items.map((i) => [i.title, i.favorite])).toEqual([
      ['Alarme', false],
      ['Rede de Casa', false],
    ]);
    // The backend writes the fewest fraction digits that hold the instant: none for a whole second.
    expect(items[0]!.updated_at).toMatch(STAMP);
    expect(Date.parse(items[0]!.updated_at)).toBeGreaterThanOrEqual(Date.parse(items[0]!.created_at));
  });

  it('deletes only after the confirmation, and the deletion persists', async () => {
    const { page } = await openVault();
    await addItem(page, NEW_ITEMS[1]!);
    await addItem(page, NEW_ITEMS[5]!);
    await showAll(page);
    await row(page, 'Alarme').getByRole('button', { name: 'Alarme', exact: true }).click();
    const detail = page.getByRole('dialog', { name: 'Alarme' });

    page.once('dialog', (box) => void box.dismiss());
    await detail.getByRole('button', { name: 'Excluir item' }).click();
    await expect(detail.isVisible()).resolves.toBe(true);

    page.once('dialog', (box) => {
      expect(box.message()).toBe('Tem certeza de que deseja excluir este item do cofre?');
      void box.accept();
    });
    await detail.getByRole('button', { name: 'Excluir item' }).click();
    await detail.waitFor({ state: 'detached' });
    await expect(row(page, 'Alarme').count()).resolves.toBe(0);
    await lockAndUnlock(page);
    expect((await storedItems(page)).map((i) => i.title)).toEqual(['Rede de Casa']);
  });
});
