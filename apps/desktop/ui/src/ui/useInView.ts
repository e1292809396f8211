import { useEffect, useState, type RefObject } from 'react';

// One observer for every watched element, counting an element as in view from a little before it
// scrolls in, so that what it shows is already up to date when it appears.
type Watcher = (inView: boolean) => void;
const watchers = new Map<Element, Watcher>();
let observer: IntersectionObserver | null = null;

function theObserver(): IntersectionObserver | null {
  if (observer === null && typeof IntersectionObserver === 'function') {
    observer = new IntersectionObserver(
      (entries) => {
        for (const { target, isIntersecting } of entries) watchers.get(target)?.(isIntersecting);
      },
      { rootMargin: '200px' },
    );
  }
  return observer;
}

/**
 * Whether the element of `ref` is in (or near) the view: null until the observer first tells. Where the
 * page cannot tell (no observer), it is always in view.
 */
export function useInView(ref: RefObject<Element | null>): boolean | null {
  const [inView, setInView] = useState<boolean | null>(() => (typeof IntersectionObserver !== 'function' ? true : null));
  useEffect(() => {
    const element = ref.current;
    const watching = theObserver();
    if (!element || !watching) return undefined;
    watchers.set(element, setInView);
    watching.observe(element);
    return () => {
      watchers.delete(element);
      watching.unobserve(element);
    };
  }, [ref]);
  return inView;
}
