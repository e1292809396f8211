type Props = { text: string; tone?: 'normal' | 'danger' };

/** One notice card; AppRoot owns the text and places it in the bottom-right corner. */
export default function Toast({ text, tone = 'normal' }: Props) {
  const border = tone === 'danger' ? 'border-danger/60 text-danger' : 'border-line-strong text-fg-strong';
  return (
    <div role="status" className={`pointer-events-none rounded-2xl border bg-surface px-4 py-2.5 text-xs font-medium shadow-2xl ${border}`}>
      {text}
    </div>
  );
}
