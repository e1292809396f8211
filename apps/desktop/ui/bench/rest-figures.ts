// The window at rest: with 10,000 items open and nobody touching anything, the processor time of the
// program and its WebKit processes over 20 s on each screen a person leaves open, as a share of one core.
import { processCpuSeconds } from './process-cpu';
import type { RestScreen } from './page-steps';
import type { Figures } from './report';
import { ITEMS, MASTER } from './run-figures';
import type { WindowDriver } from './window-driver';

export const REST_SECONDS = 20;
const STEP_MS = 30_000;
// A screen just reached still paints for a moment (its entrance, the first draw of its rows): the
// measure starts after that.
const SETTLE_MS = 3000;
const SCREENS: { screen: RestScreen; name: string }[] = [
  { screen: 'dashboard', name: 'dashboard ("Painel Principal")' },
  { screen: 'authenticator', name: 'authenticator view' },
  { screen: 'list', name: 'item list, all items' },
  { screen: 'health', name: 'security health dialog over the dashboard' },
  { screen: 'lock', name: 'lock screen' },
];

const program = (cmdline: string) => /(^|\/)(tarvek-passwords|WebKitWebProcess|WebKitNetworkProcess)\0/.test(cmdline);
const webProcess = (cmdline: string) => /(^|\/)WebKitWebProcess\0/.test(cmdline);
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Figure sets, one a run: each screen's share of one core, in percent, in all and in the web process alone. */
export async function measureRest(driver: WindowDriver, runs: number): Promise<Figures[]> {
  await driver.step({ step: 'create', master: MASTER });
  await driver.step({ step: 'seed', master: MASTER, items: ITEMS });
  await driver.resize(1080, 720);
  // TARVEK_REST_SCREENS=list,authenticator measures only those, in that order.
  const only = process.env.TARVEK_REST_SCREENS?.split(',');
  const screens = only ? only.flatMap((wanted) => SCREENS.filter(({ screen }) => screen === wanted)) : SCREENS;
  const sets: Figures[] = [];
  for (let run = 0; run < runs; run += 1) {
    const figures: Figures = {};
    for (const { screen, name } of screens) {
      await driver.step({ step: 'show', screen });
      await sleep(SETTLE_MS);
      // The authenticator's codes turn every 30 s and blink in their last 5: each screen is measured from
      // 10 s into a step, so that its 20 s always hold those last 5 seconds.
      await sleep((STEP_MS + 10_000 - (Date.now() % STEP_MS)) % STEP_MS);
      const [allBefore, webBefore] = [processCpuSeconds(program), processCpuSeconds(webProcess)];
      await sleep(REST_SECONDS * 1000);
      const [allAfter, webAfter] = [processCpuSeconds(program), processCpuSeconds(webProcess)];
      figures[`${name}: % of one core, program and WebKit`] = ((allAfter - allBefore) / REST_SECONDS) * 100;
      figures[`${name}: % of one core, of which the web process`] = ((webAfter - webBefore) / REST_SECONDS) * 100;
      if (screen === 'lock') await driver.step({ step: 'unlock', master: MASTER });
    }
    sets.push(figures);
  }
  return sets;
}
