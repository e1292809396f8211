// A breached-password range service of the test's own on 127.0.0.1: it answers /range/{prefix}
// from a table of full SHA-1 hashes, pads every answer with count-0 lines as the real one does on
// request, and records what reached it.
import { createHash } from 'node:crypto';
import { createServer, type IncomingHttpHeaders } from 'node:http';
import type { AddressInfo } from 'node:net';

export type RangeRequest = { method: string; url: string; headers: IncomingHttpHeaders };

export type RangeService = {
  /** Base address the page is built with. */
  url: string;
  requests: RangeRequest[];
  /** Counts by password; looked up by hash, the service never sees the password. */
  breached: Map<string, number>;
  /** Answer every range request with this status instead (null: answer normally). */
  failWith: number | null;
  close: () => Promise<void>;
};

export const sha1Hex = (text: string) => createHash('sha1').update(text, 'utf8').digest('hex').toUpperCase();

const FILLER = (prefix: string) =>
  Array.from({ length: 3 }, (_, i) => `${sha1Hex(`filler-${prefix}-${i}`).slice(5)}:0`);

export async function startRangeService(): Promise<RangeService> {
  const service: RangeService = {
    url: '',
    requests: [],
    breached: new Map(),
    failWith: null,
    close: async () => undefined,
  };
  const server = createServer((req, res) => {
    service.requests.push({ method: req.method ?? '', url: req.url ?? '', headers: req.headers });
    const cors = {
      'Access-Control-Allow-Origin': '*',
      'Access-Control-Allow-Methods': 'GET',
      'Access-Control-Allow-Headers': 'Add-Padding',
    };
    if (req.method === 'OPTIONS') {
      res.writeHead(204, cors).end();
      return;
    }
    const match = /^\/range\/([0-9A-F]{5})$/.exec(req.url ?? '');
    if (req.method !== 'GET' || !match) {
      res.writeHead(404, cors).end();
      return;
    }
    if (service.failWith !== null) {
      res.writeHead(service.failWith, cors).end('indisponível');
      return;
    }
    const prefix = match[1]!;
    const lines = [...service.breached]
      .map(([password, count]) => [sha1Hex(password), count] as const)
      .filter(([hash]) => hash.startsWith(prefix))
      .map(([hash, count]) => `${hash.slice(5)}:${count}`);
    const padded = req.headers['add-padding'] === 'true' ? FILLER(prefix) : [];
    res.writeHead(200, { ...cors, 'Content-Type': 'text/plain' }).end([...padded, ...lines].join('\r\n'));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  service.url = `http://127.0.0.1:${port}`;
  service.close = () => new Promise((resolve) => server.close(() => resolve()));
  return service;
}
