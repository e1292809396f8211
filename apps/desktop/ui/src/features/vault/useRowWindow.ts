import { useCallback, useLayoutEffect, useRef, useState, type RefObject } from 'react';

/** The rows to draw: from `start` up to, not including, `end`. */
export type RowRange = { start: number; end: number };

export type RowWindow = RowRange & {
  /** Scrolls just enough for row `index` to be wholly in view, and draws it at once. */
  scrollToIndex: (index: number) => void;
  /** Back to the first row. */
  scrollToTop: () => void;
};

/** Rows drawn beyond each edge of the view, so keyboard focus and fast scrolling find them ready. */
const OVERSCAN = 8;

/** Row i's box starts at `leading + i * pitch` pixels of the scroller's content. */
export type RowGeometry = { pitch: number; leading: number };

export function rowRange(scrollTop: number, viewHeight: number, count: number, { pitch, leading }: RowGeometry): RowRange {
  const top = Math.max(0, scrollTop - leading);
  const first = Math.floor(top / pitch);
  const last = Math.ceil((top + viewHeight) / pitch);
  return { start: Math.max(0, first - OVERSCAN), end: Math.min(count, last + OVERSCAN) };
}

/**
 * The slice of a long list of equal-height rows that the scroller `ref` shows; it changes only when a
 * row enters or leaves the drawn slice, not at every scrolled pixel.
 */
export function useRowWindow(ref: RefObject<HTMLElement | null>, count: number, geometry: RowGeometry): RowWindow {
  const { pitch, leading } = geometry;
  const [range, setRange] = useState<RowRange>(() => rowRange(0, window.innerHeight, count, geometry));
  const countRef = useRef(count);
  countRef.current = count;

  const measure = useCallback(() => {
    const el = ref.current;
    if (!el) return;
    // Without a layout (a page not yet shown) assume the window's height.
    const height = el.clientHeight || window.innerHeight;
    const next = rowRange(el.scrollTop, height, countRef.current, { pitch, leading });
    setRange((was) => (was.start === next.start && was.end === next.end ? was : next));
  }, [ref, pitch, leading]);

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    el.addEventListener('scroll', measure, { passive: true });
    const resize = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    resize?.observe(el);
    return () => {
      el.removeEventListener('scroll', measure);
      resize?.disconnect();
    };
  }, [ref, measure]);

  // A shorter list clamps the scroll position; a longer one may need rows below the old end.
  useLayoutEffect(measure, [count, measure]);

  const scrollToIndex = useCallback(
    (index: number) => {
      const el = ref.current;
      if (!el) return;
      const top = leading + index * pitch;
      const height = el.clientHeight || window.innerHeight;
      if (top < el.scrollTop) el.scrollTop = top;
      else if (top + pitch > el.scrollTop + height) el.scrollTop = top + pitch - height;
      measure();
    },
    [ref, pitch, leading, measure],
  );

  const scrollToTop = useCallback(() => {
    const el = ref.current;
    if (!el) return;
    el.scrollTop = 0;
    measure();
  }, [ref, measure]);

  return { ...range, scrollToIndex, scrollToTop };
}
