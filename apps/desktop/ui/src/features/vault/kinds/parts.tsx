import { Sparkles } from 'lucide-react';
import type { ReactNode } from 'react';

/** A small label over one line of a detail card. */
export function Labelled({ label, children, className = '' }: { label: string; children: ReactNode; className?: string }) {
  return (
    <div className={`min-w-0 ${className}`}>
      <p className="text-[11px] text-fg-muted">{label}</p>
      <div className="truncate text-sm text-fg">{children}</div>
    </div>
  );
}

/** A generator link beside an editor's password field. */
export function GenButton({ label, tone, onClick, icon = false }: { label: string; tone: string; onClick: () => void; icon?: boolean }) {
  return (
    <button type="button" onClick={() => onClick()} className={`flex items-center gap-1 text-[11px] font-semibold ${tone} hover:underline`}>
      {icon && <Sparkles size={12} aria-hidden />}
      {label}
    </button>
  );
}
