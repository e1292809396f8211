// The processor time of this program's own child processes, read from /proc.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { descendants } from './process-memory';

const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;

/** Seconds of processor time (user and system) spent so far by the descendants whose command line `matches`. */
export function processCpuSeconds(matches: (cmdline: string) => boolean): number {
  let ticks = 0;
  for (const pid of descendants(process.pid)) {
    try {
      if (!matches(readFileSync(`/proc/${pid}/cmdline`, 'utf8'))) continue;
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      // After the command name: state is field 3, utime 14 and stime 15.
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // The process ended meanwhile.
    }
  }
  return ticks / ticksPerSecond;
}
