// Browser extensions as a user may have them installed: real unpacked Manifest V3 extensions in Debian's
// Chromium (its new headless mode loads them), each in a profile of its own, each with a service worker
// through which a test sends the extension's own requests, exactly as the browser sends them for it.
import { readFileSync } from 'node:fs';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type BrowserContext, type Worker } from 'playwright-core';
import { CHROMIUM, CHROMIUM_ARGS } from './browser-session';
import { keepOnLoopback } from './loopback-only';

/** The extension the test build allows: its public key fixes its id, and so its origin. */
export const ALLOWED_EXTENSION: { origin: string; key: string } = JSON.parse(
  readFileSync(join(import.meta.dirname, 'fixtures/extensions/allowed-extension.json'), 'utf8'),
);

// Strips from the extension's own requests to 127.0.0.1 every line by which the server could tell a
// browser's request from a program's.
const STRIPPED_HEADERS = ['origin', 'sec-fetch-site', 'sec-fetch-mode', 'sec-fetch-dest', 'sec-fetch-user'];
const HEADER_RULES = [
  {
    id: 1,
    priority: 1,
    action: { type: 'modifyHeaders', requestHeaders: STRIPPED_HEADERS.map((header) => ({ header, operation: 'remove' })) },
    condition: { urlFilter: '|http://127.0.0.1', resourceTypes: ['xmlhttprequest', 'other'] },
  },
];

export const EXTENSIONS = {
  /** The test build's allowed extension: no access to 127.0.0.1, so its requests go by CORS with its Origin. */
  allowed: { key: ALLOWED_EXTENSION.key },
  /** Another extension without access to 127.0.0.1. */
  other: {},
  /** Access to 127.0.0.1, as a password helper or developer tool might ask. */
  'host-access': { host_permissions: ['http://127.0.0.1/*'] },
  /** Access to every address, as many ordinary extensions hold. */
  'all-urls': { host_permissions: ['<all_urls>'] },
  /** Access to 127.0.0.1 and rules of its own that take Origin and Sec-Fetch-* off its requests. */
  'header-rules': {
    host_permissions: ['http://127.0.0.1/*'],
    permissions: ['declarativeNetRequest'],
    declarative_net_request: { rule_resources: [{ id: 'strip', enabled: true, path: 'rules.json' }] },
  },
} as const;

export type ExtensionName = keyof typeof EXTENSIONS;

/** What a request of the extension's got: the status and text, or status 0 and the error when the fetch failed. */
export type Answer = { status: number; text: string };

// The extension's service worker: `ask` sends one request and tells what came back.
const WORKER = `self.ask = async (url, init) => {
  try {
    const answer = await fetch(url, init);
    return { status: answer.status, text: await answer.text() };
  } catch (error) {
    return { status: 0, text: String(error) };
  }
};
`;

export type LoadedExtension = {
  /** chrome-extension://ID, as the browser gave it. */
  origin: string;
  ask: (url: string, init?: RequestInit) => Promise<Answer>;
  close: () => Promise<void>;
};

/** The extension unpacked into a folder of its own and loaded into a fresh Chromium profile. */
export async function loadExtension(name: ExtensionName): Promise<LoadedExtension> {
  const folder = await mkdtemp(join(tmpdir(), `tarvek-e2e-extension-${name}-`));
  const source = join(folder, 'extension');
  const manifest = {
    manifest_version: 3,
    name: `Extensão de teste ${name}`,
    version: '1.0',
    background: { service_worker: 'worker.js' },
    ...EXTENSIONS[name],
  };
  await mkdir(source);
  await writeFile(join(source, 'manifest.json'), JSON.stringify(manifest, null, 2));
  await writeFile(join(source, 'worker.js'), WORKER);
  if (name === 'header-rules') await writeFile(join(source, 'rules.json'), JSON.stringify(HEADER_RULES, null, 2));

  const context: BrowserContext = await chromium.launchPersistentContext(join(folder, 'profile'), {
    executablePath: CHROMIUM,
    headless: true,
    args: [
      ...CHROMIUM_ARGS,
      `--disable-extensions-except=${source}`,
      `--load-extension=${source}`,
      // This Chromium ignores --load-extension unless told otherwise.
      '--disable-features=DisableLoadExtensionCommandLineSwitch',
    ],
  });
  await keepOnLoopback(context);
  const worker: Worker = context.serviceWorkers()[0] ?? (await context.waitForEvent('serviceworker', { timeout: 30_000 }));
  return {
    // URL's origin of a scheme it does not know is "null".
    origin: `chrome-extension://${new URL(worker.url()).host}`,
    ask: (url, init) =>
      worker.evaluate(
        ([target, options]) =>
          (self as unknown as { ask: (url: string, init?: RequestInit) => Promise<Answer> }).ask(target, options),
        [url, init] as const,
      ),
    close: async () => {
      await context.close();
      await rm(folder, { recursive: true, force: true });
    },
  };
}
