// The page with a vault of 10,000 items, in Debian's Chromium over the real command host: the times a
// person waits for, the document's size and the page process's memory, min and median of 3 runs.
// Run with `npm run bench` (TARVEK_COMMAND_HOST names the host program, as for the e2e suite).
import { readFileSync, readdirSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { HOST, launchChromium, openSession } from '../e2e/browser-session';
import { buildPage } from '../e2e/build-page';
import { createVault, lock, MASTER, seedVault, showAll } from '../e2e/seeded-vault';
import { servePage } from '../e2e/serve-page';
import { largeVaultItems, largeVaultTitle } from '../src/test/large-vault';
import { pageStep, type StepRequest } from './page-steps';
import { report, type Figures } from './report';

const RUNS = 3;
const ITEMS = largeVaultItems(10_000);
const SEARCHED = largeVaultTitle(5_432);

const step = (page: Page, request: StepRequest) => page.evaluate(pageStep, request);
const ms = async (page: Page, request: StepRequest) => (await step(page, request)) as number;

/** The processes started, directly or not, by `root`. */
function descendants(root: number): number[] {
  const parents = new Map<number, number>();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      // The command name may hold blanks and parentheses; the parent id follows the last ")".
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // The process ended meanwhile.
    }
  }
  const found: number[] = [];
  const walk = (pid: number) => {
    for (const [child, parent] of parents) if (parent === pid) found.push(child), walk(child);
  };
  walk(root);
  return found;
}

/** Proportional set size, in MiB, of this program's Chromium page processes, after a full collection. */
async function pageMemory(page: Page): Promise<number> {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.detach();
  let kib = 0;
  for (const pid of descendants(process.pid)) {
    try {
      if (!readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      kib += Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
    } catch {
      // The process ended meanwhile.
    }
  }
  return kib / 1024;
}

async function oneRun(url: string): Promise<Figures> {
  const browser = await launchChromium();
  const session = await openSession(browser, url, HOST);
  // Each command's last call, timed in the page from the bridge's call to its answer.
  await session.context.addInitScript(() => {
    type Call = (cmd: string, args: string) => Promise<string>;
    const w = window as unknown as { __tarvekHostCall: Call; __benchCalls: Record<string, { start: number; end: number }> };
    const call = w.__tarvekHostCall;
    w.__benchCalls = {};
    w.__tarvekHostCall = async (cmd, args) => {
      const start = performance.now();
      const answer = await call(cmd, args);
      w.__benchCalls[cmd] = { start, end: performance.now() };
      return answer;
    };
  });
  try {
    const { page } = session;
    await createVault(page, url);
    await showAll(page);
    await page.getByText('Nenhum item encontrado').waitFor();
    const emptyMemory = await pageMemory(page);

    await seedVault(page, ITEMS);
    const bareUnlock = await ms(page, { step: 'bareUnlock', master: MASTER });
    const bareSave = await ms(page, { step: 'bareSave' });
    await lock(page);
    const [toDashboard, toFirstRow, unlockInBridge] = (await step(page, { step: 'unlock', master: MASTER })) as number[];
    const elements = await ms(page, { step: 'elements' });
    const fullMemory = await pageMemory(page);
    const searchKeys = (await step(page, { step: 'search', text: SEARCHED })) as number[];
    const open = await ms(page, { step: 'open', index: 3 });
    const star = await ms(page, { step: 'star', index: 5 });
    const save = await ms(page, { step: 'save', index: 7, title: 'Título editado' });
    return {
      'unlock click → dashboard, minus its unlock_vault call': toDashboard! - unlockInBridge!,
      'unlock click → first list row, minus its unlock_vault call': toFirstRow! - unlockInBridge!,
      'unlock click → first list row, in all': toFirstRow!,
      'its unlock_vault call': unlockInBridge!,
      'bare unlock_vault round trip': bareUnlock,
      'search keystroke → list (worst key)': Math.max(...searchKeys),
      'search keystroke → list (median key)': [...searchKeys].sort((a, b) => a - b)[Math.floor(searchKeys.length / 2)]!,
      'open item, whole list shown': open,
      'star toggle': star,
      'save click → editor closed, in all': save,
      'save click → editor closed, minus bare save_vault': save - bareSave,
      'bare save_vault round trip': bareSave,
      'elements with the list shown': elements,
      'page memory, MiB, empty vault': emptyMemory,
      'page memory, MiB, 10,000 items': fullMemory,
      'page memory ratio': fullMemory / emptyMemory,
      ...Object.fromEntries(searchKeys.map((t, i) => [`search key ${i + 1} "${SEARCHED.slice(0, i + 1)}"`, t])),
    };
  } finally {
    await session.close();
    await browser.close();
  }
}

const dist = await mkdtemp(join(tmpdir(), 'tarvek-bench-dist-'));
try {
  buildPage(dist);
  const served = await servePage(dist);
  const runs: Figures[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    runs.push(await oneRun(served.url));
    process.stderr.write(`run ${run + 1} of ${RUNS} done\n`);
  }
  await served.close();
  process.stdout.write(report(`Chromium over the command host, ${ITEMS.length} items`, runs));
} finally {
  await rm(dist, { recursive: true, force: true });
}
