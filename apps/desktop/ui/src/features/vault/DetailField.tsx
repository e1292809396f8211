import type { ReactNode } from 'react';

type Props = { label: string; children: ReactNode; actions?: ReactNode; className?: string };

/** One labelled value box of the item detail. */
export default function DetailField({ label, children, actions, className = '' }: Props) {
  return (
    <div className={`rounded-2xl border border-line bg-surface-raised/40 px-4 py-3 ${className}`}>
      <p className="text-[11px] text-fg-muted">{label}</p>
      <div className="mt-1 flex items-center justify-between gap-2">
        <div className="min-w-0 flex-1 text-sm text-fg">{children}</div>
        {actions && <div className="flex shrink-0 items-center gap-1">{actions}</div>}
      </div>
    </div>
  );
}
