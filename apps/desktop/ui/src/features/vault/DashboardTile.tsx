import { ChevronRight, type LucideIcon } from 'lucide-react';

type Props = {
  title: string;
  line: string;
  icon: LucideIcon;
  /** Icon colour and tile tint, e.g. "text-kind-login bg-kind-login-fill/10". */
  tone: string;
  /** Border colour on hover, e.g. "hover:border-kind-login-fill/50". */
  hoverBorder: string;
  onClick: () => void;
};

/** A clickable category or integration tile of the dashboard. */
export default function DashboardTile({ title, line, icon: Icon, tone, hoverBorder, onClick }: Props) {
  return (
    <button
      type="button"
      onClick={() => onClick()}
      className={`group flex w-full items-center gap-3 rounded-2xl border border-line bg-surface/60 p-4 text-left transition-colors ${hoverBorder}`}
    >
      <span className={`flex h-10 w-10 shrink-0 items-center justify-center rounded-xl ${tone}`}>
        <Icon size={20} aria-hidden />
      </span>
      <span className="min-w-0 flex-1">
        {/* A narrow tile wraps its texts rather than cutting them. */}
        <span className="block text-sm font-bold [overflow-wrap:anywhere] text-fg-strong">{title}</span>
        <span className="block font-mono text-[11px] [overflow-wrap:anywhere] text-fg-muted">{line}</span>
      </span>
      <ChevronRight size={16} className="shrink-0 text-fg-faint transition-transform group-hover:translate-x-1" aria-hidden />
    </button>
  );
}
