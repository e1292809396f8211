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

// Elements moving while out of view, watched from a little before they scroll in, so the first step is
// already in place when they show.
const OUT_OF_VIEW = 'data-out-of-view';

function watchView(): IntersectionObserver | null {
  if (typeof IntersectionObserver !== 'function') return null;
  return new IntersectionObserver(
    (entries, observer) => {
      for (const { target, isIntersecting } of entries) {
        if (!target.isConnected) observer.unobserve(target);
        else if (isIntersecting) target.removeAttribute(OUT_OF_VIEW);
        else target.setAttribute(OUT_OF_VIEW, '');
      }
    },
    { rootMargin: '200px' },
  );
}

/**
 * From now on, every CSS animation that starts in `doc` is put on the beat, and stops while its element is
 * out of view (theme.css drops the animation of an element marked so). Answers the undo.
 */
export function keepAnimationsOnBeat(doc: Document): () => void {
  const view = watchView();
  const started = (event: AnimationEvent) => {
    const target = event.target;
    if (!(target instanceof Element) || typeof target.getAnimations !== 'function') return;
    for (const animation of target.getAnimations()) {
      if ((animation as CSSAnimation).animationName === event.animationName) alignToBeat(animation);
    }
    view?.observe(target);
  };
  doc.addEventListener('animationstart', started);
  return () => {
    doc.removeEventListener('animationstart', started);
    view?.disconnect();
  };
}
