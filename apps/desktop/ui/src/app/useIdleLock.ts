import { useEffect, useRef } from 'react';

const ACTIVITY_EVENTS = ['mousemove', 'mousedown', 'keydown', 'scroll', 'touchstart'] as const;
// The longest wait a browser timer keeps.
const LONGEST_TIMER_MS = 2 ** 31 - 1;

/**
 * Locks after `minutes` without activity while `enabled` (0 turns it off). The deadline comes from
 * the clock, so a window that was suspended or hidden still locks on time: it is checked when a timer
 * set for it fires (activity only moves the deadline; the timer, finding it moved, waits again for the
 * rest), on focus and visibility changes, and before any activity restarts it.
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
    let timer: ReturnType<typeof setTimeout> | undefined;
    const waitForDeadline = () => {
      timer = setTimeout(() => {
        if (!expired()) waitForDeadline();
      }, Math.min(LONGEST_TIMER_MS, Math.max(0, deadline - Date.now())));
    };

    // Capture phase: scrolls inside lists do not bubble to the window.
    const options = { capture: true, passive: true } as const;
    for (const name of ACTIVITY_EVENTS) window.addEventListener(name, onActivity, options);
    window.addEventListener('focus', check);
    document.addEventListener('visibilitychange', check);
    waitForDeadline();
    return () => {
      clearTimeout(timer);
      for (const name of ACTIVITY_EVENTS) window.removeEventListener(name, onActivity, options);
      window.removeEventListener('focus', check);
      document.removeEventListener('visibilitychange', check);
    };
  }, [enabled, minutes]);
}
