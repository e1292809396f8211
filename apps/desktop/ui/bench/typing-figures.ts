// Typing in the item editor of the real window over 10,000 items: for every text field of every kind,
// the time from a key press on the X server to the first changed pixel of the field on screen (the
// median of several single keys), and for a quick burst of keys, from the last press until the field
// holds still. The presses and the timing are window_paint_probe's (XTest, then the screen).
import { openProbe, restAt, type Probe } from './paint-figures';
import type { EditorKind } from './page-steps';
import { median, type Figures } from './report';
import { ITEMS, MASTER } from './run-figures';
import type { WindowDriver, WindowRect } from './window-driver';
import { makeItem } from '../src/test/records';

const KEYS_PER_FIELD = 7;
const BURST = 'maria_da_silva';
const BURST_GAP_MS = 20;
// A field already holding a name, as one being typed into does.
const TYPED_BEFORE = 'maria da s';
const TITLE = 'Título / Nome do Serviço *';
const NOTES = 'Observações / Dicas para a Família';
const KINDS: EditorKind[] = ['Senha', 'Cartão', 'Endereço', 'Passkey', 'Nota', 'Wi-Fi', 'Documento'];

// The edited personal document comes first, so its row is the list's first.
const DOCUMENT = makeItem(
  { PersonalDocument: { doc_type: 'RG', number: '12.345.678-9', full_name: 'Ana Souza', issuing_agency: null, issue_date: null, expiration_date: null } },
  { id: '00000000-0000-4000-8000-0000000f0001', title: 'RG da Ana' },
);

async function fieldArea(driver: WindowDriver, window: WindowRect, label: string, text: string): Promise<{ area: string; maxLength: number }> {
  const [x, y, width, height, maxLength] = (await driver.step({ step: 'readyField', label, text })) as number[];
  // The field's inside, off its border, which turns on focus and never changes while typing.
  const area = `${Math.round(window.x + x! + 2)} ${Math.round(window.y + y! + 2)} ${Math.round(width! - 4)} ${Math.round(height! - 4)}`;
  return { area, maxLength: maxLength! };
}

async function timeKeys(driver: WindowDriver, probe: Probe, window: WindowRect, label: string): Promise<number> {
  const { maxLength } = await fieldArea(driver, window, label, '');
  // A field of a few characters (month, year, CVV) starts empty each time.
  const before = maxLength > 0 && maxLength <= TYPED_BEFORE.length ? '' : TYPED_BEFORE;
  const times: number[] = [];
  for (let key = 0; key < KEYS_PER_FIELD; key += 1) {
    const { area } = await fieldArea(driver, window, label, before);
    await restAt(probe, area, 300);
    const answer = await probe.ask(`key ${area} a`);
    if (!answer.startsWith('painted ')) throw new Error(`typing into "${label}" changed nothing on screen: ${answer}`);
    times.push(Number(answer.slice('painted '.length)));
  }
  return median(times);
}

async function timeBurst(driver: WindowDriver, probe: Probe, window: WindowRect, label: string): Promise<number> {
  const { area, maxLength } = await fieldArea(driver, window, label, '');
  const keys = maxLength > 0 ? BURST.slice(0, maxLength) : BURST;
  await restAt(probe, area, 300);
  const answer = await probe.ask(`type ${area} ${BURST_GAP_MS} ${keys}`);
  if (!answer.startsWith('settled ')) throw new Error(`a burst into "${label}" changed nothing on screen: ${answer}`);
  return Number(answer.slice('settled '.length));
}

/** One figure set: each field's median keystroke → painted, its burst's last key → settled, and the worst ratio to "Título". */
export async function measureTyping(driver: WindowDriver, probeProgram: string): Promise<Figures> {
  await driver.step({ step: 'create', master: MASTER });
  await driver.step({ step: 'seed', master: MASTER, items: [DOCUMENT, ...ITEMS] });
  const window = await driver.resize(1080, 720);
  await driver.step({ step: 'showAll' });
  const probe = openProbe(probeProgram);
  const figures: Figures = {};
  const medians: Record<string, number> = {};
  try {
    for (const kind of KINDS) {
      await driver.step({ step: 'openEditor', kind });
      const labels = (await driver.step({ step: 'editorFields' })) as string[];
      // The title and the notes are the same fields in every form: timed once, in the first.
      const own = kind === KINDS[0] ? labels : labels.filter((label) => label !== TITLE && label !== NOTES);
      for (const label of own) {
        const name = `${kind} · ${label}`;
        medians[name] = await timeKeys(driver, probe, window, label);
        figures[`${name}: keystroke → painted, median of ${KEYS_PER_FIELD}`] = medians[name]!;
        figures[`${name}: ${BURST.length} keys ${BURST_GAP_MS} ms apart, last key → settled`] = await timeBurst(driver, probe, window, label);
      }
      await driver.step({ step: 'closeEditor' });
    }
  } finally {
    probe.close();
  }
  const title = medians[`${KINDS[0]} · ${TITLE}`]!;
  const all = Object.values(medians);
  figures['median keystroke → painted over all fields'] = median(all);
  figures['slowest field\'s median ÷ "Título"\'s'] = Math.max(...all) / title;
  return figures;
}
