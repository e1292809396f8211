import { useCallback, useEffect, useRef, useState } from 'react';

export const COPIED_MARK_MS = 2000;

/**
 * The field or row whose copy button shows a check mark. Every copy clears whatever mark is shown
 * 2000 ms after it, so a second copy's mark goes when the first copy's time is up.
 */
export function useCopiedMark<Key extends string = string>(): [Key | null, (key: Key) => void] {
  const [copied, setCopied] = useState<Key | null>(null);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const pending = timers.current;
    return () => {
      pending.forEach(clearTimeout);
      pending.clear();
    };
  }, []);

  const mark = useCallback((key: Key) => {
    setCopied(key);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setCopied(null);
    }, COPIED_MARK_MS);
    timers.current.add(timer);
  }, []);

  return [copied, mark];
}
