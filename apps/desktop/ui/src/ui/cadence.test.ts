import { afterEach, describe, expect, it, vi } from 'vitest';
import { DrivenObserver, observed, report } from '../test/driven-view-observer';
import { alignToBeat, beatStart, keepAnimationsOnBeat } from './cadence';

/** Enough of a running CSS animation for the alignment: its duration, its timeline, a settable start. */
function fakeAnimation(durationMs: number, timelineMs: number) {
  return {
    animationName: 'spin',
    startTime: timelineMs as number | null,
    effect: { getComputedTiming: () => ({ duration: durationMs }) },
    timeline: { currentTime: timelineMs },
  };
}

/** An element in the document with one running animation, and the event of its start. */
function animated(animation = fakeAnimation(1000, 1234.5)) {
  const element = document.body.appendChild(document.createElement('span'));
  Object.assign(element, { getAnimations: () => [animation] });
  const started = new Event('animationstart', { bubbles: true });
  Object.assign(started, { animationName: 'spin' });
  return { element, animation, start: () => element.dispatchEvent(started) };
}

/** How far wall-clock `startTime` lies from the nearest multiple of `durationMs`. */
function offGrid(startTime: number | null, durationMs: number): number {
  const rest = (performance.timeOrigin + (startTime as number)) % durationMs;
  return Math.min(rest, durationMs - rest);
}

describe('beatStart', () => {
  it.each([
    { wall: 10_250, duration: 1000, start: 10_000 },
    { wall: 10_000, duration: 1000, start: 10_000 },
    { wall: 59_999, duration: 30_000, start: 30_000 },
    { wall: 3_999, duration: 2000, start: 2000 },
  ])('puts an animation of $duration ms seen at $wall on $start', ({ wall, duration, start }) => {
    expect(beatStart(wall, duration)).toBe(start);
  });
});

describe('alignToBeat', () => {
  it('moves the start onto the last multiple of the duration in wall-clock time', () => {
    const animation = fakeAnimation(30_000, 5_000);
    alignToBeat(animation as unknown as Animation);
    expect(offGrid(animation.startTime, 30_000)).toBeLessThan(0.01);
    expect(animation.startTime).toBeLessThanOrEqual(5_000);
    expect(animation.startTime).toBeGreaterThan(5_000 - 30_000);
  });

  it('leaves an animation without a duration or a time alone', () => {
    const endless = fakeAnimation(0, 5_000);
    alignToBeat(endless as unknown as Animation);
    expect(endless.startTime).toBe(5_000);
    const timeless = { ...fakeAnimation(1000, 0), timeline: { currentTime: null } };
    alignToBeat(timeless as unknown as Animation);
    expect(timeless.startTime).toBe(0);
  });
});

describe('keepAnimationsOnBeat', () => {
  let undo = () => {};
  afterEach(() => {
    undo();
    vi.unstubAllGlobals();
    document.body.replaceChildren();
  });

  it('aligns the animation that started, and only after the undo no more', () => {
    const element = document.createElement('span');
    document.body.append(element);
    const animation = fakeAnimation(1000, 1234.5);
    Object.assign(element, { getAnimations: () => [animation] });
    undo = keepAnimationsOnBeat(document);

    const started = new Event('animationstart', { bubbles: true });
    Object.assign(started, { animationName: 'spin' });
    element.dispatchEvent(started);
    expect(offGrid(animation.startTime, 1000)).toBeLessThan(0.01);

    undo();
    animation.startTime = 1234.5;
    element.dispatchEvent(started);
    expect(animation.startTime).toBe(1234.5);
  });

  it('marks an element out of view while it is, and lets go of every element it watched at the undo', () => {
    vi.stubGlobal('IntersectionObserver', DrivenObserver);
    undo = keepAnimationsOnBeat(document);
    const first = animated();
    const second = animated();
    first.start();
    second.start();
    first.start();
    expect([...observed]).toEqual([first.element, second.element]);

    report([{ target: first.element, isIntersecting: false }]);
    expect(first.element.hasAttribute('data-out-of-view')).toBe(true);
    report([{ target: first.element, isIntersecting: true }]);
    expect(first.element.hasAttribute('data-out-of-view')).toBe(false);

    undo();
    expect([...observed]).toEqual([]);
    report([{ target: second.element, isIntersecting: false }]);
    expect(second.element.hasAttribute('data-out-of-view')).toBe(false);
  });

  it('lets go of an element taken out of the document when the next animation starts', () => {
    vi.stubGlobal('IntersectionObserver', DrivenObserver);
    undo = keepAnimationsOnBeat(document);
    const dropped = animated();
    dropped.start();
    dropped.element.remove();
    const next = animated();
    next.start();
    expect([...observed]).toEqual([next.element]);
  });
});
