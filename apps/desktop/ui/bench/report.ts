// Min and median of each figure over the runs, as a plain table.

export type Figures = Record<string, number>;

export const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
};

const shown = (value: number) =>
  Number.isNaN(value) ? '-' : Number.isInteger(value) ? String(value) : value.toFixed(value < 10 ? 2 : 1);

/** `what` says what the figures are. */
export function report(title: string, runs: Figures[], what = 'times in ms'): string {
  const names = Object.keys(runs[0] ?? {});
  const width = Math.max(...names.map((n) => n.length));
  const lines = [`${title}: min / median of ${runs.length} runs (${what})`];
  for (const name of names) {
    const values = runs.map((run) => run[name]).filter((v): v is number => typeof v === 'number');
    lines.push(`  ${name.padEnd(width)}  ${shown(Math.min(...values)).padStart(9)}  ${shown(median(values)).padStart(9)}`);
  }
  return `${lines.join('\n')}\n`;
}
