// The update dialog over the real backend and a local HTTPS update endpoint of the test's own.
import { execFileSync } from 'node:child_process';
import { createHash, generateKeyPairSync, sign } from 'node:crypto';
import { copyFile, mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer, type Server } from 'node:https';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { HOST, useBrowserSessions } from './browser';

const browser = useBrowserSessions();

let folder: string;
let server: Server;
let base: string;
let hostCopy: string;
// The maker's signing key for this test: its public half as the build setting spells it.
const signing = generateKeyPairSync('ed25519');
const publicKey = signing.publicKey.export({ type: 'spki', format: 'der' }).subarray(-32).toString('base64');

beforeAll(async () => {
  folder = await mkdtemp(join(tmpdir(), 'tarvek-e2e-update-'));
  const key = join(folder, 'key.pem');
  const cert = join(folder, 'cert.pem');
  execFileSync('openssl', [
    'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '1',
    '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1', '-keyout', key, '-out', cert,
  ], { stdio: 'ignore' });
  const setup = Buffer.alloc(2048, 0x41); // far below the minimum size
  const manifest = Buffer.from(`tarvek-passwords 1.0.3 ${setup.length} ${createHash('sha256').update(setup).digest('hex')}\n`);
  server = createServer({ key: await readFile(key), cert: await readFile(cert) }, (request, response) => {
    if (request.url === '/version.json') {
      response.writeHead(200, { 'Content-Type': 'application/json' });
      response.end(JSON.stringify({ passwords: '1.0.3', releasedAt: '2026-09-12' }));
    } else if (request.url === '/downloads/Tarvek-Passwords-Setup.exe') {
      response.end(setup);
    } else if (request.url === '/downloads/Tarvek-Passwords-Setup.manifest') {
      response.end(manifest);
    } else if (request.url === '/downloads/Tarvek-Passwords-Setup.manifest.sig') {
      response.end(sign(null, manifest, signing.privateKey));
    } else {
      response.writeHead(404).end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `https://127.0.0.1:${(server.address() as AddressInfo).port}`;
  // The installation works on the running program's file: this session runs a copy.
  hostCopy = join(folder, 'tarvek-command-host');
  await copyFile(HOST, hostCopy);
  await rm(join(folder, 'key.pem'));
});

afterAll(async () => {
  await new Promise((resolve) => server?.close(resolve));
  await rm(folder, { recursive: true, force: true });
});

describe('the update dialog over the real backend', () => {
  it('shows the newer version from the silent check on the lock screen and reports a refused download', async () => {
    const cert = join(folder, 'cert.pem');
    const { page, problems } = await browser.open({
      hostPath: hostCopy,
      hostEnv: { TARVEK_UPDATE_BASE_URL: base, TARVEK_UPDATE_CA_FILE: cert, TARVEK_UPDATE_SIGNING_KEY: publicKey },
    });
    const original = await readFile(hostCopy);
    await page.goto(browser.url());
    await page.getByRole('button', { name: 'Criar Cofre' }).waitFor();

    await page.getByRole('button', { name: 'Verificar Atualizações' }).click();
    const dialog = page.getByRole('dialog', { name: 'Atualização do Sistema' });
    await dialog.getByText('Nova versão encontrada!').waitFor();
    await expect(dialog.getByText('v1.0.2').isVisible()).resolves.toBe(true);
    await expect(dialog.getByText('v1.0.3').isVisible()).resolves.toBe(true);
    await expect(dialog.getByText('Lançamento: 2026-09-12').isVisible()).resolves.toBe(true);

    await dialog.getByRole('button', { name: 'Atualizar e Reiniciar Agora' }).click();
    await dialog.getByText('Falha na verificação de atualização').waitFor();
    await expect(dialog.getByText('O arquivo baixado parece corrompido ou incompleto.').isVisible()).resolves.toBe(true);
    expect((await readFile(hostCopy)).equals(original)).toBe(true);

    await dialog.getByRole('button', { name: 'Tentar Novamente' }).click();
    await dialog.getByText('Nova versão encontrada!').waitFor();
    await dialog.getByRole('button', { name: 'Fechar' }).click();
    await expect(dialog.count()).resolves.toBe(0);
    expect(problems).toEqual([]);
  });
});
