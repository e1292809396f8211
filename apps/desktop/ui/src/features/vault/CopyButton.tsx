import { Check, Copy } from 'lucide-react';

type Props = { label: string; copied: boolean; onCopy: () => void };

/** Icon button that copies one value; shows a check mark, and is named "Copiado", while its field is the copied one. */
export default function CopyButton({ label, copied, onCopy }: Props) {
  return (
    <button
      type="button"
      title={label}
      aria-label={copied ? 'Copiado' : label}
      onClick={() => onCopy()}
      className="shrink-0 rounded-lg p-1.5 text-fg-muted hover:bg-glare/5 hover:text-fg"
    >
      {copied ? <Check size={16} className="text-accent-text" aria-hidden /> : <Copy size={16} aria-hidden />}
    </button>
  );
}
