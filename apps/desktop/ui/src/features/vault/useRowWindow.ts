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
 * row enters or leaves the drawn slice, not at every scrolled pixel. The scroll position and height
 * are taken from the scroller's own events, never read in between, so a change of the list forces no
 * layout of its own.
 */
export function useRowWindow(ref: RefObject<HTMLElement | null>, count: number, geometry: RowGeometry): RowWindow {
  const { pitch, leading } = geometry;
  const [range, setRange] = useState<RowRange>(() => rowRange(0, window.innerHeight, count, geometry));
  const countRef = useRef(count);
  countRef.current = count;
  // Without a layout yet (or without ResizeObserver) the view is taken as tall as the window.
  const view = useRef({ top: 0, height: window.innerHeight });

  const update = useCallback(() => {
    const { top, height } = view.current;
    // A shorter list has the browser clamp the scroll position; the clamped place is drawn at once.
    const bottom = Math.max(0, leading * 2 + countRef.current * pitch - height);
    const next = rowRange(Math.min(top, bottom), height, countRef.current, { pitch, leading });
    setRange((was) => (was.start === next.start && was.end === next.end ? was : next));
  }, [pitch, leading]);

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const scrolled = () => {
      view.current.top = el.scrollTop;
      update();
    };
    el.addEventListener('scroll', scrolled, { passive: true });
    const resize =
      typeof ResizeObserver === 'undefined'
        ? null
        : new ResizeObserver(() => {
            view.current.height = el.clientHeight || window.innerHeight;
            update();
          });
    resize?.observe(el);
    return () => {
      el.removeEventListener('scroll', scrolled);
      resize?.disconnect();
    };
  }, [ref, update]);

  useLayoutEffect(update, [count, update]);

  const scrollToIndex = useCallback(
    (index: number) => {
      const el = ref.current;
      if (!el) return;
      const top = leading + index * pitch;
      const { top: shown, height } = view.current;
      if (top < shown) view.current.top = top;
      else if (top + pitch > shown + height) view.current.top = top + pitch - height;
      else return;
      el.scrollTop = view.current.top;
      update();
    },
    [ref, pitch, leading, update],
  );

  const scrollToTop = useCallback(() => {
    const el = ref.current;
    if (!el) return;
    el.scrollTop = 0;
    view.current.top = 0;
    update();
  }, [ref, update]);

  return { ...range, scrollToIndex, scrollToTop };
}
