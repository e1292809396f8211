import type { ReactNode, Ref } from 'react';

type Props = {
  className: string;
  onOpen: () => void;
  children: ReactNode;
  ref?: Ref<HTMLLIElement>;
  /** Only the entry, without the card: its place in a grid of even rows, while it is far from the view. */
  hollow?: boolean;
};

/**
 * A card that opens its item when clicked anywhere; inner buttons stop the click. For the keyboard and
 * screen readers its title (`CardTitle`) is the button that opens it, so the card's other buttons are
 * not nested inside a button.
 */
export default function OpenableCard({ className, onOpen, children, ref, hollow = false }: Props) {
  return (
    <li ref={ref} data-slot={hollow ? 'hollow-card' : undefined}>
      {!hollow && (
        <div
          onClick={onOpen}
          className={`flex h-full cursor-pointer flex-col gap-4 rounded-2xl border border-line bg-surface/60 p-5 transition-colors ${className}`}
        >
          {children}
        </div>
      )}
    </li>
  );
}

/** The card's title: a button opening the item, drawn as the bold title line. */
export function CardTitle({ title, onOpen }: { title: string; onOpen: () => void }) {
  return (
    <button
      type="button"
      title={title}
      onClick={(event) => {
        event.stopPropagation();
        onOpen();
      }}
      className="block w-full truncate rounded text-left font-bold text-fg-strong focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent"
    >
      {title}
    </button>
  );
}
