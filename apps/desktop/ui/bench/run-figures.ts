// One benchmark run over whichever driver reaches the page: the same steps, the same figures.
import { largeVaultItems, largeVaultTitle } from '../src/test/large-vault';
import type { StepAnswer, StepRequest } from './page-steps';
import type { MemoryReading } from './process-memory';
import type { Figures } from './report';

export type Driver = {
  step(request: StepRequest): Promise<StepAnswer>;
  /** The page process's memory in MiB, after a full collection where the engine allows one. */
  memory(): Promise<MemoryReading>;
};

export const MASTER = 'senha-mestra-bench';
export const ITEMS = largeVaultItems(10_000);
const SEARCHED = largeVaultTitle(5_432);

export async function measureRun(driver: Driver): Promise<Figures> {
  const ms = async (request: StepRequest) => (await driver.step(request)) as number;
  await driver.step({ step: 'create', master: MASTER });
  await driver.step({ step: 'showAll' });
  const emptyMemory = await driver.memory();

  await driver.step({ step: 'seed', master: MASTER, items: ITEMS });
  const bareUnlock = await ms({ step: 'bareUnlock', master: MASTER });
  const bareSave = await ms({ step: 'bareSave' });
  await driver.step({ step: 'lock' });
  const [toDashboard, toFirstRow, unlockCall] = (await driver.step({ step: 'unlock', master: MASTER })) as number[];
  // Where the page cannot time its own call (the real window's bridge), the bare call stands in.
  const inBridge = typeof unlockCall === 'number' && !Number.isNaN(unlockCall) ? unlockCall : bareUnlock;
  const elements = await ms({ step: 'elements' });
  // A person looks at the list a moment before typing; the page prepares the search meanwhile.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const searchKeys = (await driver.step({ step: 'search', text: SEARCHED })) as number[];
  const open = await ms({ step: 'open', index: 3 });
  const star = await ms({ step: 'star', index: 5 });
  const save = await ms({ step: 'save', index: 7, title: 'Título editado' });
  const fullMemory = await driver.memory();
  const sortedKeys = [...searchKeys].sort((a, b) => a - b);
  return {
    'unlock click → dashboard, minus the unlock_vault call': toDashboard! - inBridge,
    'unlock click → first list row, minus the unlock_vault call': toFirstRow! - inBridge,
    'unlock click → first list row, in all': toFirstRow!,
    'the unlock_vault call during the unlock': inBridge,
    'bare unlock_vault round trip': bareUnlock,
    'search keystroke → list, worst key': sortedKeys.at(-1)!,
    'search keystroke → list, median key': sortedKeys[Math.floor(sortedKeys.length / 2)]!,
    'open item, whole list shown': open,
    'star toggle': star,
    'save click → editor closed, in all': save,
    'save click → editor closed, minus bare save_vault': save - bareSave,
    'bare save_vault round trip': bareSave,
    'elements with the list shown': elements,
    'page memory, MiB, empty vault': emptyMemory.steady,
    'page memory, MiB, 10,000 items': fullMemory.steady,
    'page memory ratio': fullMemory.steady / emptyMemory.steady,
    'page memory, MiB, empty vault, read at once': emptyMemory.atOnce,
    'page memory, MiB, 10,000 items, read at once': fullMemory.atOnce,
    'page memory ratio, read at once': fullMemory.atOnce / emptyMemory.atOnce,
    ...Object.fromEntries(searchKeys.map((t, i) => [`search key ${i + 1} "${SEARCHED.slice(0, i + 1)}"`, t])),
  };
}
