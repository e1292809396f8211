import type { ReactNode } from 'react';

export type PillTone = 'grey' | 'live' | 'brand' | 'ok' | 'caution' | 'alert';

const TONE: Record<PillTone, string> = {
  grey: 'bg-glare/5 text-fg-muted',
  live: 'bg-live-fill/15 text-live-soft font-bold',
  brand: 'bg-brand-fill/15 text-brand-soft font-bold',
  ok: 'bg-ok-fill/15 text-ok-soft',
  caution: 'bg-caution-fill/15 text-caution-soft',
  alert: 'bg-alert-fill/15 text-alert-soft',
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
