// The memory of this program's own child processes, read from /proc.
import { readFileSync, readdirSync } from 'node:fs';

/** The processes started, directly or not, by `root`. */
export function descendants(root: number): number[] {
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
    for (const [child, parent] of parents) {
      if (parent !== pid) continue;
      found.push(child);
      walk(child);
    }
  };
  walk(root);
  return found;
}

/** Proportional set size, in MiB, of the descendants of this process whose command line `matches`. */
export function processMemory(matches: (cmdline: string) => boolean): number {
  let kib = 0;
  for (const pid of descendants(process.pid)) {
    try {
      if (!matches(readFileSync(`/proc/${pid}/cmdline`, 'utf8'))) continue;
      kib += Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
    } catch {
      // The process ended meanwhile.
    }
  }
  return kib / 1024;
}

export type MemoryReading = { atOnce: number; steady: number };

/**
 * The memory read at once, and once it holds still: three readings half a second apart within 2% of
 * each other, or after 15 s. Where no collection can be asked for, garbage of the last steps and the
 * drawing of what was just shown come and go for a few seconds.
 */
export async function steadyMemory(read: () => number): Promise<MemoryReading> {
  const atOnce = read();
  const recent = [atOnce];
  for (let waited = 0; waited < 15_000; waited += 500) {
    await new Promise((resolve) => setTimeout(resolve, 500));
    recent.push(read());
    const last = recent.slice(-3);
    if (last.length === 3 && Math.max(...last) <= Math.min(...last) * 1.02) break;
  }
  return { atOnce, steady: recent.at(-1)! };
}
