import type { KeyboardEvent, ReactNode } from 'react';

type Props = { label: string; className: string; onOpen: () => void; children: ReactNode };

/** A card that opens its item when clicked anywhere (or Enter / Space); inner buttons stop the click. */
export default function OpenableCard({ label, className, onOpen, children }: Props) {
  const key = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      onOpen();
    }
  };
  return (
    <li>
      <div
        role="button"
        tabIndex={0}
        aria-label={label}
        onClick={onOpen}
        onKeyDown={key}
        className={`flex h-full cursor-pointer flex-col gap-4 rounded-2xl border border-line bg-surface/60 p-5 transition-colors ${className}`}
      >
        {children}
      </div>
    </li>
  );
}
