// Click → painted in the real window: from the click in the page to the first pixel that changes on the
// X screen, watched from outside by window_paint_probe, for an item's detail and two dialogs, at two
// window sizes, over a vault of 10,000 items. Each opening gives one figure per run; the page's own
// time to its next frame stands beside it, to tell the page's work from the painting.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import type { PaintedDialog, StepRequest } from './page-steps';
import type { Figures } from './report';
import { ITEMS, MASTER } from './run-figures';
import type { WindowDriver, WindowRect } from './window-driver';

export const PAINT_RUNS = 5;
export const WINDOW_SIZES = [
  [1080, 720],
  [1920, 1080],
] as const;
const OPENED: { what: PaintedDialog; name: string }[] = [
  { what: 'item', name: 'item detail' },
  { what: 'generator', name: 'generator dialog' },
  { what: 'settings', name: 'settings dialog' },
];

export type Probe = { ask(line: string): Promise<string>; next(): Promise<string>; close(): void };

export function openProbe(program: string): Probe {
  const child = spawn(program, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const waiting: ((line: string) => void)[] = [];
  const early: string[] = [];
  createInterface({ input: child.stdout }).on('line', (line) => {
    const take = waiting.shift();
    if (take) take(line);
    else early.push(line);
  });
  const next = () => {
    const line = early.shift();
    return line !== undefined ? Promise.resolve(line) : new Promise<string>((resolve) => waiting.push(resolve));
  };
  return {
    next,
    ask(line) {
      child.stdin.write(`${line}\n`);
      return next();
    },
    close: () => child.kill(),
  };
}

/** The middle of the window, where every dialog's panel lands: away from the sidebar's animations. */
function middleOf(rect: WindowRect): string {
  const width = 320;
  const height = 160;
  return `${Math.round(rect.x + (rect.width - width) / 2)} ${Math.round(rect.y + (rect.height - height) / 2)} ${width} ${height}`;
}

export async function restAt(probe: Probe, area: string, quietMs: number) {
  const rested = await probe.ask(`rest ${area} ${quietMs}`);
  if (rested !== 'rested') throw new Error(`the window never held still: ${rested}`);
}

async function timeOneOpening(driver: WindowDriver, probe: Probe, area: string, what: PaintedDialog, run: number) {
  // The last dialog's closing can reach the screen long after the page closed it. A window that has
  // held still all the while the probe waited is at rest, whatever was kept before (a view kept while a
  // paint still lagged behind the page).
  if ((await probe.ask(`back ${area}`)) !== 'back') await restAt(probe, area, 1000);
  const ready = await probe.ask(`watch ${area}`);
  if (ready !== 'ready') throw new Error(`the probe cannot watch ${area}: ${ready}`);
  const changed = probe.next();
  const request: StepRequest = { step: 'openDialog', what, index: 3 + run };
  const [clickedAt, toFrame] = (await driver.step(request)) as number[];
  const seen = await changed;
  await driver.step({ step: 'closeDialog' });
  if (!seen.startsWith('changed ')) throw new Error(`nothing changed on screen after opening the ${what}: ${seen}`);
  return { painted: Number(seen.slice('changed '.length)) - clickedAt!, toFrame: toFrame! };
}

/** One figure set per run: each opening at each size, `runCount` times over the same window. */
export async function measurePaint(driver: WindowDriver, probeProgram: string, runCount = PAINT_RUNS): Promise<Figures[]> {
  await driver.step({ step: 'create', master: MASTER });
  await driver.step({ step: 'seed', master: MASTER, items: ITEMS });
  await driver.step({ step: 'showAll' });
  const probe = openProbe(probeProgram);
  const runs: Figures[] = Array.from({ length: runCount }, () => ({}));
  try {
    for (const [width, height] of WINDOW_SIZES) {
      const area = middleOf(await driver.resize(width, height));
      await restAt(probe, area, 2500);
      for (let run = 0; run < runCount; run += 1) {
        for (const { what, name } of OPENED) {
          const { painted, toFrame } = await timeOneOpening(driver, probe, area, what, run);
          runs[run]![`${name}, ${width}×${height}: click → first changed pixel`] = painted;
          runs[run]![`${name}, ${width}×${height}: click → page's next frame`] = toFrame;
        }
      }
    }
  } finally {
    probe.close();
  }
  return runs;
}
