import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';

export type Highlight = 'brand' | 'live' | 'plain';

type Props = {
  label: string;
  icon: LucideIcon;
  iconClass: string;
  active?: boolean;
  highlight?: Highlight;
  right?: ReactNode;
  onClick?: () => void;
  disabledHint?: string;
  iconHoverClass?: string;
};

const ACTIVE: Record<Highlight, string> = {
  brand: 'bg-brand-fill/15 border-brand-fill/40 text-fg-strong font-bold',
  live: 'bg-live-fill/15 border-live-fill/40 text-fg-strong font-bold',
  plain: 'bg-glare/10 border-transparent text-fg-strong font-bold',
};

export default function SidebarEntry({
  label,
  icon: Icon,
  iconClass,
  active = false,
  highlight = 'plain',
  right,
  onClick,
  disabledHint,
  iconHoverClass = '',
}: Props) {
  const disabled = disabledHint !== undefined;
  const state = active
    ? ACTIVE[highlight]
    : disabled
      ? 'border-transparent text-fg-muted opacity-50 cursor-not-allowed'
      : 'border-transparent text-fg-muted hover:bg-glare/5 hover:text-fg';
  return (
    <button
      type="button"
      onClick={disabled || !onClick ? undefined : () => onClick()}
      disabled={disabled}
      title={disabledHint}
      aria-current={active ? 'page' : undefined}
      className={`group flex w-full items-center justify-between gap-2 rounded-xl border px-3 py-2 text-left text-sm transition-colors ${state}`}
    >
      <span className="flex min-w-0 items-center gap-3">
        <Icon size={16} className={`shrink-0 ${iconClass} ${iconHoverClass}`} aria-hidden />
        <span className="truncate">{label}</span>
      </span>
      {right}
    </button>
  );
}
