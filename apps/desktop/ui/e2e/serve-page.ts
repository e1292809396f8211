// Serves the built page on 127.0.0.1 the way the shell does: only the files of dist/, and the
// document with the content security policy (the shell's, completed with the scripts' digests).
import { createHash } from 'node:crypto';
import { readFile, readdir } from 'node:fs/promises';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, relative } from 'node:path';

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
};

async function listFiles(dir: string): Promise<string[]> {
  const entries = await readdir(dir, { withFileTypes: true });
  const nested = await Promise.all(
    entries.map((e) => (e.isDirectory() ? listFiles(join(dir, e.name)) : Promise.resolve([join(dir, e.name)]))),
  );
  return nested.flat();
}

/** The policy the shell sends with the document; `hibpOrigin` is the range service the page may reach. */
export function contentSecurityPolicy(scriptDigests: string[], hibpOrigin: string): string {
  return [
    "default-src 'self'",
    "style-src 'self' 'unsafe-inline'",
    "font-src 'self'",
    "img-src 'self' data:",
    `connect-src 'self' ${hibpOrigin}`,
    "object-src 'none'",
    "base-uri 'none'",
    "form-action 'none'",
    `script-src 'self' ${scriptDigests.map((d) => `'sha256-${d}'`).join(' ')}`,
  ].join('; ');
}

export type ServedPage = { url: string; policy: string; close: () => Promise<void> };

export async function servePage(distDir: string, hibpOrigin = 'https://api.pwnedpasswords.com'): Promise<ServedPage> {
  const files = new Map<string, Buffer>();
  for (const path of await listFiles(distDir)) files.set(`/${relative(distDir, path)}`, await readFile(path));
  const digests = [...files]
    .filter(([path]) => path.endsWith('.js'))
    .sort(([a], [b]) => (a.includes('/core-') ? -1 : b.includes('/core-') ? 1 : 0))
    .map(([, body]) => createHash('sha256').update(body).digest('base64'));
  const policy = contentSecurityPolicy(digests, hibpOrigin);

  const server: Server = createServer((req, res) => {
    const path = new URL(req.url ?? '/', 'http://127.0.0.1').pathname;
    const name = path === '/' ? '/index.html' : path;
    const body = files.get(name);
    if (!body || req.method !== 'GET') {
      res.writeHead(404).end();
      return;
    }
    const headers: Record<string, string> = { 'Content-Type': TYPES[extname(name)] ?? 'application/octet-stream' };
    if (name.endsWith('.html')) headers['Content-Security-Policy'] = policy;
    res.writeHead(200, headers).end(body);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}/`,
    policy,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
