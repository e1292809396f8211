import type { ReactNode } from 'react';

export type PillTone = 'grey' | 'cyan' | 'purple' | 'emerald' | 'amber' | 'rose';

const TONE: Record<PillTone, string> = {
  grey: 'bg-white/5 text-fg-muted',
  cyan: 'bg-cyan-500/15 text-cyan-300 font-bold',
  purple: 'bg-purple-500/15 text-purple-300 font-bold',
  emerald: 'bg-emerald-500/15 text-emerald-300',
  amber: 'bg-amber-500/15 text-amber-300',
  rose: 'bg-rose-500/15 text-rose-300',
};

type Props = { tone?: PillTone; mono?: boolean; pulse?: boolean; title?: string; children: ReactNode };

/** Small round label: counts (monospace) and tags. */
export default function Pill({ tone = 'grey', mono = false, pulse = false, title, children }: Props) {
  return (
    <span
      title={title}
      className={`shrink-0 rounded-full px-2 py-0.5 text-[10px] font-semibold ${mono ? 'font-mono' : ''} ${
        pulse ? 'animate-pulse' : ''
      } ${TONE[tone]}`}
    >
      {children}
    </span>
  );
}
