import { watchView } from './useInView';

// The page's moving decorations (pulsing dots, the turning clock, the alert halo, the countdown bars)
// step a few times a second on one shared beat instead of drawing every frame. The window paints on
// the CPU, and each repaint, however small, costs the program and its web process a few milliseconds:
// two smooth animations kept a fifth of a core busy. So every animation of the style sheet moves in
// steps of 500 ms (theme.css) and starts on a multiple of its own duration of wall-clock time: all of
// their steps land on the same instants and the window repaints at most twice a second, however many
// are shown. An animation out of view, or under an open dialog, does not run at all.

/** An animation's start, in wall-clock milliseconds: the last multiple of its duration at or before `wallMs`. */
export function beatStart(wallMs: number, durationMs: number): number {
  return Math.floor(wallMs / durationMs) * durationMs;
}

/** Moves a running animation's start onto its duration's grid of wall-clock time. */
export function alignToBeat(animation: Animation): void {
  const duration = Number(animation.effect?.getComputedTiming().duration);
  const now = animation.timeline?.currentTime;
  if (!(duration > 0) || typeof now !== 'number') return;
  animation.startTime = beatStart(performance.timeOrigin + now, duration) - performance.timeOrigin;
}

// An element moving while out of view (or near it, so that its first step is in place when it shows) is
// marked, and theme.css drops its animation.
const OUT_OF_VIEW = 'data-out-of-view';

/**
 * From now on, every CSS animation that starts in `doc` is put on the beat, and stops while its element is
 * out of view. Answers the undo.
 */
export function keepAnimationsOnBeat(doc: Document): () => void {
  // Each element is watched once, and kept with the undo of its watch; one taken out of the document is
  // let go when the next animation starts.
  const watched = new Map<Element, () => void>();
  const seen = (element: Element) => (inView: boolean) => {
    if (inView) element.removeAttribute(OUT_OF_VIEW);
    else element.setAttribute(OUT_OF_VIEW, '');
  };
  const started = (event: AnimationEvent) => {
    const target = event.target;
    if (!(target instanceof Element) || typeof target.getAnimations !== 'function') return;
    for (const animation of target.getAnimations()) {
      if ((animation as CSSAnimation).animationName === event.animationName) alignToBeat(animation);
    }
    // Watched once: dropping the animation out of view and starting it again in view fires this again.
    if (watched.has(target)) return;
    for (const [element, unwatch] of watched) {
      if (element.isConnected) continue;
      unwatch();
      watched.delete(element);
    }
    const unwatch = watchView(target, seen(target));
    if (unwatch) watched.set(target, unwatch);
  };
  doc.addEventListener('animationstart', started);
  return () => {
    doc.removeEventListener('animationstart', started);
    for (const unwatch of watched.values()) unwatch();
    watched.clear();
  };
}
