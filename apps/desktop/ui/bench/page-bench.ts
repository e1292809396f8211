// The page with a vault of 10,000 items: the times a person waits for, the document's size and the
// page process's memory, min and median of 3 runs.
//   npm run bench             Debian's Chromium over the command host (TARVEK_COMMAND_HOST, as for e2e)
//   npm run bench -- --window the real window through WebKitWebDriver (TARVEK_PROGRAM: a tarvek-passwords
//                             built with -DTARVEK_WEBDRIVER=ON; run under a display, e.g. with-display.sh)
//   npm run bench -- --paint  click → first changed pixel in the real window at 1080×720 and 1920×1080,
//                             min and median of 5 (as --window, plus TARVEK_PAINT_PROBE: the build's
//                             window_paint_probe; the display must hold 1920×1080: make bench-window)
//   npm run bench -- --rest   the real window's processor time at rest on five screens, 20 s each (as --window)
//   npm run bench -- --typing key press → painted in every field of the item editor (as --paint)
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { HOST, launchChromium, openSession } from '../e2e/browser-session';
import { buildPage } from '../e2e/build-page';
import { takeOffLoopbackRequests } from '../e2e/loopback-only';
import { servePage } from '../e2e/serve-page';
import { pageStep } from './page-steps';
import { processMemory, steadyMemory } from './process-memory';
import { report, type Figures } from './report';
import { ITEMS, measureRun } from './run-figures';
import { measurePaint, PAINT_RUNS } from './paint-figures';
import { measureRest, REST_SECONDS } from './rest-figures';
import { measureTyping } from './typing-figures';
import { openWindowDriver, type WindowDriver } from './window-driver';

const RUNS = 3;

async function chromiumRun(url: string): Promise<Figures> {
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
    await page.goto(url);
    return await measureRun({
      step: (request) => page.evaluate(pageStep, request),
      memory: async () => {
        const cdp = await page.context().newCDPSession(page);
        await cdp.send('HeapProfiler.collectGarbage');
        await cdp.detach();
        return steadyMemory(() => processMemory((cmdline) => cmdline.includes('--type=renderer')));
      },
    });
  } finally {
    await session.close();
    await browser.close();
  }
}

async function inChromium(): Promise<string> {
  const dist = await mkdtemp(join(tmpdir(), 'tarvek-bench-dist-'));
  try {
    buildPage(dist);
    const served = await servePage(dist);
    const runs: Figures[] = [];
    for (let run = 1; run <= RUNS; run += 1) {
      runs.push(await chromiumRun(served.url));
      process.stderr.write(`run ${run} of ${RUNS} done\n`);
    }
    await served.close();
    const offLoopback = takeOffLoopbackRequests();
    if (offLoopback.length > 0) throw new Error(`the page asked for addresses beyond loopback: ${offLoopback.join(', ')}`);
    return report(`Chromium over the command host, ${ITEMS.length} items`, runs);
  } finally {
    await rm(dist, { recursive: true, force: true });
  }
}

const webdriverBuild = resolve(import.meta.dirname, '../../../../build-webdriver/apps/desktop/main');
const program = process.env.TARVEK_PROGRAM ?? join(webdriverBuild, 'tarvek-passwords');

const probe = process.env.TARVEK_PAINT_PROBE ?? join(webdriverBuild, 'window_paint_probe');

/**
 * Runs `use` on the real window over a fresh data folder, then closes the window and removes the folder;
 * `prepare` may write into the folder first and answers more of the program's environment.
 */
async function withWindow<T>(use: (driver: WindowDriver) => Promise<T>, prepare?: (dataHome: string) => Promise<Record<string, string>>): Promise<T> {
  const dataHome = await mkdtemp(join(tmpdir(), 'tarvek-bench-data-'));
  try {
    const driver = await openWindowDriver(program, dataHome, prepare ? await prepare(dataHome) : {});
    try {
      return await use(driver);
    } finally {
      await driver.close();
    }
  } finally {
    await rm(dataHome, { recursive: true, force: true });
  }
}

async function paintInWindow(): Promise<string> {
  const runs = await withWindow((driver) => measurePaint(driver, probe));
  return report(`The real window (WebKitGTK), click → painted, ${ITEMS.length} items, ${PAINT_RUNS} openings each`, runs);
}

async function inWindow(): Promise<string> {
  const runs: Figures[] = [];
  for (let run = 1; run <= RUNS; run += 1) {
    runs.push(await withWindow(measureRun));
    process.stderr.write(`run ${run} of ${RUNS} done\n`);
  }
  return report(`The real window (WebKitGTK) through WebDriver, ${ITEMS.length} items`, runs);
}

async function restInWindow(): Promise<string> {
  const runs = await withWindow((driver) => measureRest(driver, Number(process.env.TARVEK_REST_RUNS ?? RUNS)));
  return report(`The real window (WebKitGTK) at rest, ${ITEMS.length} items, ${REST_SECONDS} s a screen`, runs, '% of one core');
}

async function typingInWindow(): Promise<string> {
  // A caret that blinks would change the watched field by itself.
  const noBlink = async (dataHome: string) => {
    const config = join(dataHome, 'config');
    await mkdir(join(config, 'gtk-3.0'), { recursive: true });
    await writeFile(join(config, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-cursor-blink=false\n');
    return { XDG_CONFIG_HOME: config };
  };
  const figures = await withWindow((driver) => measureTyping(driver, probe), noBlink);
  return report(`The real window (WebKitGTK), typing in the item editor over ${ITEMS.length + 1} items`, [figures]);
}

const modes: Record<string, () => Promise<string>> = { '--paint': paintInWindow, '--rest': restInWindow, '--typing': typingInWindow, '--window': inWindow };
const mode = Object.entries(modes).find(([flag]) => process.argv.includes(flag))?.[1] ?? inChromium;
process.stdout.write(await mode());
