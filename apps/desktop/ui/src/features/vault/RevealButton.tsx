import { Eye, EyeOff } from 'lucide-react';

export default function RevealButton({ revealed, onToggle }: { revealed: boolean; onToggle: () => void }) {
  const label = revealed ? 'Ocultar senha' : 'Mostrar senha';
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      onClick={() => onToggle()}
      className="shrink-0 rounded-lg p-1.5 text-fg-muted hover:bg-glare/5 hover:text-fg"
    >
      {revealed ? <EyeOff size={16} aria-hidden /> : <Eye size={16} aria-hidden />}
    </button>
  );
}
