import { Plus, Search, type LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';

type Props = {
  view: 'AUTHENTICATOR' | 'PASSKEYS';
  icon: LucideIcon;
  /** Classes of the header's icon tile. */
  tileClassName: string;
  title: string;
  /** The count pill after the title, with its word. */
  countText: string;
  countClassName: string;
  description: string;
  searchPlaceholder: string;
  /** The search field's border while it has focus, in the view's colour. */
  searchFocusClassName: string;
  search: string;
  onSearchChange: (text: string) => void;
  addLabel: string;
  addClassName: string;
  onAdd: () => void;
  children: ReactNode;
};

/** The full-area frame of the authenticator and passkeys views: header band and scrolling body. */
export default function ToolViewFrame(props: Props) {
  const Icon = props.icon;
  return (
    <main data-slot="main-area" data-view={props.view} className="flex min-h-0 min-w-0 flex-1 flex-col bg-canvas">
      <header className="flex shrink-0 flex-wrap items-center justify-between gap-4 border-b border-line bg-sidebar px-6 py-5">
        <div className="flex min-w-72 flex-1 items-center gap-3">
          <span className={`flex size-11 shrink-0 items-center justify-center rounded-xl ${props.tileClassName}`}>
            <Icon size={22} aria-hidden />
          </span>
          <div className="min-w-0">
            <h1 tabIndex={-1} data-focus-fallback="1" className="flex items-center gap-2 text-xl font-extrabold text-fg-strong outline-none">
              {props.title}
              <span className={`shrink-0 rounded-full px-2 py-0.5 font-mono text-[11px] font-bold whitespace-nowrap ${props.countClassName}`}>
                {props.countText}
              </span>
            </h1>
            <p className="text-xs text-fg-muted">{props.description}</p>
          </div>
        </div>
        <div className="flex shrink-0 items-center gap-2">
          <label className="relative w-64">
            <Search size={16} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-fg-faint" aria-hidden />
            <input
              type="search"
              aria-label={props.searchPlaceholder}
              placeholder={props.searchPlaceholder}
              value={props.search}
              onChange={(event) => props.onSearchChange(event.target.value)}
              className={`w-full rounded-xl border border-line-strong bg-field py-2 pr-3 pl-9 text-sm text-fg-strong placeholder:text-fg-faint focus:outline-none ${props.searchFocusClassName}`}
            />
          </label>
          <button
            type="button"
            onClick={props.onAdd}
            className={`flex items-center gap-1.5 rounded-xl bg-gradient-to-r px-4 py-2 text-sm font-bold text-fg-strong ${props.addClassName}`}
          >
            <Plus size={16} aria-hidden />
            {props.addLabel}
          </button>
        </div>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto p-6">{props.children}</div>
    </main>
  );
}

type EmptyProps = {
  icon: LucideIcon;
  heading: string;
  text: string;
  buttonLabel: string;
  buttonIconClassName: string;
  onButton: () => void;
  children?: ReactNode;
};

/** The centred block a view shows when no item matches. */
export function EmptyToolView(props: EmptyProps) {
  const Icon = props.icon;
  return (
    <div className="mx-auto flex max-w-md flex-col items-center gap-3 py-16 text-center">
      <span className="flex size-14 items-center justify-center rounded-2xl bg-glare/5 text-fg-faint">
        <Icon size={26} aria-hidden />
      </span>
      <h2 className="text-base font-bold text-fg-strong">{props.heading}</h2>
      <p className="text-sm text-fg-muted">{props.text}</p>
      <button type="button" onClick={props.onButton} className="btn-secondary mt-2 flex items-center gap-1.5 px-4 py-2 text-sm font-semibold">
        <Plus size={16} className={props.buttonIconClassName} aria-hidden />
        {props.buttonLabel}
      </button>
    </div>
  );
}

/** One column, two from 768 px, three from 1280 px; with `evenRows` every row is as tall as the tallest. */
export function CardGrid({ label, evenRows = false, children }: { label: string; evenRows?: boolean; children: ReactNode }) {
  return (
    <ul aria-label={label} className={`grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3 ${evenRows ? 'auto-rows-fr' : ''}`}>
      {children}
    </ul>
  );
}
