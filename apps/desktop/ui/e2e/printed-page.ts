// The first page of a printed PDF as poppler renders it: grey pixels and the boxes of its words.
import { execFileSync } from 'node:child_process';

/** One point (1/72 inch) per pixel at 72 dpi; the grey image is rendered at this resolution. */
const DPI = 72;

export type Box = { xMin: number; yMin: number; xMax: number; yMax: number };
export type PrintedPage = {
  width: number;
  height: number;
  /** 0 (black) to 255 (white), rows top to bottom. */
  grey: (x: number, y: number) => number;
  words: (Box & { text: string })[];
};

export function readPrintedPage(pdf: string): PrintedPage {
  const pgm = execFileSync('pdftoppm', ['-f', '1', '-l', '1', '-r', String(DPI), '-gray', pdf]);
  // Binary PGM: "P5 width height 255" then one byte a pixel.
  const head = /^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/.exec(pgm.subarray(0, 64).toString('latin1'));
  if (!head) throw new Error('pdftoppm wrote no PGM image');
  const [width, height] = [Number(head[1]), Number(head[2])];
  const pixels = pgm.subarray(head[0].length);
  const html = execFileSync('pdftotext', ['-f', '1', '-l', '1', '-bbox', pdf, '-'], { encoding: 'utf8' });
  const words = [...html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)].map((m) => ({
    xMin: Number(m[1]),
    yMin: Number(m[2]),
    xMax: Number(m[3]),
    yMax: Number(m[4]),
    text: m[5]!,
  }));
  return { width, height, grey: (x, y) => pixels[Math.floor(y) * width + Math.floor(x)]!, words };
}

/** The grey values inside `box`, sorted from dark to light. */
export function greysIn(page: PrintedPage, box: Box): number[] {
  const values: number[] = [];
  for (let y = Math.max(0, Math.floor(box.yMin)); y < Math.min(page.height, Math.ceil(box.yMax)); y += 1) {
    for (let x = Math.max(0, Math.floor(box.xMin)); x < Math.min(page.width, Math.ceil(box.xMax)); x += 1) values.push(page.grey(x, y));
  }
  return values.sort((a, b) => a - b);
}

export function wordBox(page: PrintedPage, text: string): Box & { text: string } {
  const word = page.words.find((w) => w.text === text);
  if (!word) throw new Error(`"${text}" is not printed on the first page`);
  return word;
}
