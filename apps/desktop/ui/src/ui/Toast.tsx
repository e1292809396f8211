import { useEffect } from 'react';
import { announce } from '../lib/announce';

type Props = { text: string; tone?: 'normal' | 'danger' };

/**
 * One notice card; AppRoot owns the text and places it in the bottom-right corner. A normal notice is read
 * out by the page's live region when it appears; a danger notice is an alert of its own.
 */
export default function Toast({ text, tone = 'normal' }: Props) {
  const danger = tone === 'danger';
  useEffect(() => {
    if (!danger) announce(text);
  }, [danger, text]);
  const border = danger ? 'border-danger/60 text-danger' : 'border-line-strong text-fg-strong';
  return (
    <div
      role={danger ? 'alert' : undefined}
      className={`pointer-events-none max-w-full rounded-2xl border bg-surface px-4 py-2.5 text-xs font-medium break-words shadow-2xl ${border}`}
    >
      {text}
    </div>
  );
}
