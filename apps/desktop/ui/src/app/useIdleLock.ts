import { useEffect, useRef } from 'react';

const ACTIVITY_EVENTS = ['mousemove', 'mousedown', 'keydown', 'scroll', 'touchstart'] as const;
/** How often the deadline is compared with the clock while the page runs. */
export const IDLE_CHECK_MS = 1000;

/**
 * Locks after `minutes` without activity while `enabled` (0 turns it off). The deadline comes from
 * the clock, not from one long timer, so a window that was suspended or hidden still locks on time:
 * it is checked on an interval, on focus and visibility changes, and before any activity restarts it.
 */
export function useIdleLock(enabled: boolean, minutes: number, onIdle: () => void): void {
  const onIdleRef = useRef(onIdle);
  onIdleRef.current = onIdle;

  useEffect(() => {
    if (!enabled || !(minutes > 0)) return;
    const span = minutes * 60_000;
    let deadline = Date.now() + span;
    let fired = false;

    const expired = () => {
      if (fired || Date.now() < deadline) return fired;
      fired = true;
      onIdleRef.current();
      return true;
    };
    const onActivity = () => {
      if (!expired()) deadline = Date.now() + span;
    };
    const check = () => {
      expired();
    };

    // Capture phase: scrolls inside lists do not bubble to the window.
    const options = { capture: true, passive: true } as const;
    for (const name of ACTIVITY_EVENTS) window.addEventListener(name, onActivity, options);
    window.addEventListener('focus', check);
    document.addEventListener('visibilitychange', check);
    const interval = setInterval(check, IDLE_CHECK_MS);
    return () => {
      clearInterval(interval);
      for (const name of ACTIVITY_EVENTS) window.removeEventListener(name, onActivity, options);
      window.removeEventListener('focus', check);
      document.removeEventListener('visibilitychange', check);
    };
  }, [enabled, minutes]);
}
