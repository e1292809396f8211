import { useEffect, useState, type RefObject } from 'react';

// One observer for every watched element, counting an element as in view from a little before it
// scrolls in, so that what it shows is already up to date when it appears. An element taken out of the
// document is let go at the next report, so a long scroll through drawn and dropped cards keeps none.
type Watcher = (inView: boolean) => void;
const watchers = new Map<Element, Set<Watcher>>();
let observer: IntersectionObserver | null = null;

function theObserver(): IntersectionObserver | null {
  if (observer === null && typeof IntersectionObserver === 'function') {
    observer = new IntersectionObserver(
      (entries, self) => {
        for (const { target, isIntersecting } of entries) for (const watcher of watchers.get(target) ?? []) watcher(isIntersecting);
        for (const element of watchers.keys()) {
          if (element.isConnected) continue;
          watchers.delete(element);
          self.unobserve(element);
        }
      },
      { rootMargin: '200px' },
    );
  }
  return observer;
}

/**
 * Calls `watcher` whenever `element` comes into (or near) the view or leaves it; answers the undo, or null
 * where the page cannot tell (no observer).
 */
export function watchView(element: Element, watcher: Watcher): (() => void) | null {
  const watching = theObserver();
  if (!watching) return null;
  const own = watchers.get(element) ?? new Set<Watcher>();
  if (own.size === 0) {
    watchers.set(element, own);
    watching.observe(element);
  }
  own.add(watcher);
  return () => {
    own.delete(watcher);
    if (own.size > 0 || watchers.get(element) !== own) return;
    watchers.delete(element);
    watching.unobserve(element);
  };
}

/**
 * Whether the element of `ref` is in (or near) the view: null until the observer first tells. Where the
 * page cannot tell (no observer), it is always in view.
 */
export function useInView(ref: RefObject<Element | null>): boolean | null {
  const [inView, setInView] = useState<boolean | null>(() => (typeof IntersectionObserver !== 'function' ? true : null));
  useEffect(() => {
    const element = ref.current;
    if (!element) return undefined;
    return watchView(element, setInView) ?? undefined;
  }, [ref]);
  return inView;
}
