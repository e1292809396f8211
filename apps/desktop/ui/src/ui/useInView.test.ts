// The page's one view observer, with an observer of this file's that the test drives.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DrivenObserver, observed, report } from '../test/driven-view-observer';
import { watchView } from './useInView';

describe('watchView', () => {
  beforeEach(() => vi.stubGlobal('IntersectionObserver', DrivenObserver));
  afterEach(() => {
    vi.unstubAllGlobals();
    document.body.replaceChildren();
  });

  it('tells every watcher of an element, and lets go of it once the last one stops', () => {
    const card = document.body.appendChild(document.createElement('li'));
    const first = vi.fn();
    const second = vi.fn();
    const stopFirst = watchView(card, first)!;
    const stopSecond = watchView(card, second)!;
    report([{ target: card, isIntersecting: true }]);
    expect([first.mock.calls, second.mock.calls]).toEqual([[[true]], [[true]]]);
    stopFirst();
    expect(observed.has(card)).toBe(true);
    stopSecond();
    expect(observed.has(card)).toBe(false);
  });

  it('lets go of an element taken out of the document at the next report, whatever it reports', () => {
    const kept = document.body.appendChild(document.createElement('li'));
    const dropped = document.body.appendChild(document.createElement('li'));
    const told = vi.fn();
    watchView(kept, vi.fn());
    watchView(dropped, told);
    dropped.remove();
    report([{ target: kept, isIntersecting: false }]);
    expect([...observed]).toEqual([kept]);
    report([{ target: dropped, isIntersecting: false }]);
    expect(told).not.toHaveBeenCalled();
  });
});
