import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

export type Notice = {
  text: string | null;
  /** Shows `text`; with a duration, empties the slot after it, whatever the slot holds by then. */
  show(text: string, durationMs?: number): void;
};

export function useNotice(): Notice {
  const [text, setText] = useState<string | null>(null);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  const show = useCallback((next: string, durationMs?: number) => {
    setText(next);
    if (durationMs === undefined) return;
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setText(null);
    }, durationMs);
    timers.current.add(timer);
  }, []);

  return useMemo(() => ({ text, show }), [text, show]);
}
