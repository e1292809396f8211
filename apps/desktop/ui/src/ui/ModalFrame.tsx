import { useId, useRef, type ReactNode } from 'react';
import { X, type LucideIcon } from 'lucide-react';
import { useDialogFocus } from './useDialogFocus';

type Props = {
  /** The header's icon tile; none draws the title alone. */
  icon?: LucideIcon;
  /** Classes of the 40px icon tile (its colours). */
  iconTileClassName?: string;
  title: string;
  subtitle?: string;
  /** Extra header buttons, drawn before the close button. */
  actions?: ReactNode;
  onClose: () => void;
  children: ReactNode;
  footer?: ReactNode;
  /** 'md' 32rem, 'sm' 28rem (phone dialog), 'lg' 42rem (emergency kit). */
  width?: 'sm' | 'md' | 'lg';
  /** Stronger backdrop blur (phone, emergency kit and update dialogs). */
  strongBlur?: boolean;
  /** Limit the body to 70% of the window height (any body scrolls once the panel fills the window). */
  limitHeight?: boolean;
  /** Drawn in place of the 40px icon tile (a dialog with a tile of its own). */
  iconSlot?: ReactNode;
  /** Drawn right after the title (a small pill). */
  titleBadge?: ReactNode;
  /** The close button is shown faded and does nothing while an operation must not be left. */
  closeDisabled?: boolean;
};

const widths = { sm: 'max-w-md', md: 'max-w-lg', lg: 'max-w-2xl' } as const;

/**
 * The frame of every dialog. It closes only through its own buttons: no backdrop click, no Escape. While
 * it is open the keyboard stays inside it.
 */
export default function ModalFrame(props: Props) {
  const { icon: Icon, title, subtitle, onClose, children, footer, width = 'md', strongBlur = false, limitHeight = false } = props;
  const titleId = useId();
  const panelRef = useRef<HTMLDivElement>(null);
  useDialogFocus(panelRef);
  return (
    // The blur behind it is drawn on what it covers (theme.css, `modal-backdrop`), not as a backdrop filter.
    <div className={`modal-backdrop ${strongBlur ? 'modal-backdrop-strong' : ''} fixed inset-0 z-50 flex items-center justify-center bg-page/80 p-4`}>
      <div
        ref={panelRef}
        role="dialog"
        tabIndex={-1}
        aria-modal="true"
        aria-labelledby={titleId}
        className={`flex max-h-full w-full ${widths[width]} flex-col overflow-hidden rounded-3xl outline-none border border-line bg-surface shadow-2xl`}
      >
        <header className="flex shrink-0 items-center justify-between gap-4 border-b border-line p-6">
          <div className="flex min-w-0 items-center gap-3">
            {props.iconSlot}
            {!props.iconSlot && Icon && (
              <div className={`flex size-10 shrink-0 items-center justify-center rounded-xl ${props.iconTileClassName ?? 'bg-accent/10 text-accent-text'}`}>
                <Icon size={20} />
              </div>
            )}
            <div className="min-w-0">
              <div className="flex min-w-0 items-center gap-2">
                {/* Any title fits in two lines beside the buttons; the whole of it is the tooltip. */}
                <h2 id={titleId} title={title} className="line-clamp-2 min-w-0 text-lg font-bold [overflow-wrap:anywhere] text-fg-strong">
                  {title}
                </h2>
                {props.titleBadge}
              </div>
              {subtitle && <p className="truncate text-xs text-fg-muted">{subtitle}</p>}
            </div>
          </div>
          <div className="flex shrink-0 items-center gap-1">
            {props.actions}
            <button
              type="button"
              aria-label="Fechar"
              title="Fechar"
              onClick={onClose}
              disabled={props.closeDisabled}
              className="rounded-xl p-1 text-fg-muted hover:bg-surface-raised hover:text-fg-strong disabled:pointer-events-none disabled:opacity-40"
            >
              <X size={20} />
            </button>
          </div>
        </header>
        {/* The panel never outgrows the window: what does not fit scrolls inside the body. */}
        <div className={`min-h-0 overflow-y-auto p-6 ${limitHeight ? 'max-h-[70vh]' : ''}`}>{children}</div>
        {footer && <footer className="flex shrink-0 justify-end gap-2 border-t border-line p-4">{footer}</footer>}
      </div>
    </div>
  );
}
