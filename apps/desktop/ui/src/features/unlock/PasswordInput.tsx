import { Eye, EyeOff } from 'lucide-react';

type Props = {
  id: string;
  value: string;
  placeholder: string;
  onChange: (value: string) => void;
  shown: boolean;
  /** Without it the field has no eye button and stays hidden. */
  onToggleShown?: () => void;
  autoFocus?: boolean;
};

/** A master-password field in a monospace face, with an optional show/hide button inside its right end. */
export default function PasswordInput({ id, value, placeholder, onChange, shown, onToggleShown, autoFocus }: Props) {
  return (
    <div className="relative">
      <input
        id={id}
        type={shown ? 'text' : 'password'}
        value={value}
        placeholder={placeholder}
        autoFocus={autoFocus}
        autoComplete="off"
        spellCheck={false}
        onChange={(e) => onChange(e.target.value)}
        className={`input-field font-mono ${onToggleShown ? 'pr-11' : ''}`}
      />
      {onToggleShown && (
        <button
          type="button"
          onClick={onToggleShown}
          aria-label={shown ? 'Ocultar senha' : 'Mostrar senha'}
          className="absolute inset-y-0 right-0 flex items-center px-3 text-fg-muted hover:text-fg-strong"
        >
          {shown ? <EyeOff size={16} /> : <Eye size={16} />}
        </button>
      )}
    </div>
  );
}
