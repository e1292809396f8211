import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

export type Notice = {
  text: string | null;
  /** Counts the texts shown: a notice shown again, even with the same text, is a new one. */
  serial: number;
  /** Shows `text`; with a duration, empties the slot after it, whatever the slot holds by then. */
  show(text: string, durationMs?: number): void;
};

export function useNotice(): Notice {
  const [text, setText] = useState<string | null>(null);
  const [serial, setSerial] = useState(0);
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
    setSerial((was) => was + 1);
    if (durationMs === undefined) return;
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setText(null);
    }, durationMs);
    timers.current.add(timer);
  }, []);

  return useMemo(() => ({ text, serial, show }), [text, serial, show]);
}
