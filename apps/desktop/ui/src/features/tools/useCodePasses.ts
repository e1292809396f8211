import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { VaultItem } from '../vault/types';
import { secretOf } from './tool-views';

/**
 * A code as the backend gave it, and the wall-clock second it was asked for: the code is of that second's
 * step or a later one, never an earlier one, so a code asked for late in a step is asked for again after it.
 */
export type CodeEntry = { code: string; secondsRemaining: number; askedAt: number };
export type CodeMap = ReadonlyMap<string, CodeEntry>;
export type GetTotpToken = (secret: string) => Promise<[string, number]>;

export const FAILED_ENTRY: Omit<CodeEntry, 'askedAt'> = { code: '------', secondsRemaining: 0 };

/** Every code changes on the same 30-second steps of the clock (the backend's TOTP step). */
export const STEP_MS = 30_000;
// A pass starts just after a step has begun, when the backend is sure to be in it too.
const PAST_THE_STEP_MS = 50;

/** Milliseconds from `nowMs` (wall clock) to the next pass: just after the current step ends. */
export function nextPassIn(nowMs: number): number {
  return STEP_MS - (nowMs % STEP_MS) + PAST_THE_STEP_MS;
}

const wallSecond = () => Math.floor(Date.now() / 1000);
const stepOf = (wallSeconds: number) => Math.floor((wallSeconds * 1000) / STEP_MS);

export type CodePasses = {
  codes: CodeMap;
  /**
   * A card tells when it comes into view (true) and when it leaves it or goes (false): only cards in view
   * are asked for. Two cards may show one item (an imported vault may repeat an id).
   */
  setInView: (id: string, inView: boolean) => void;
};

/**
 * The authenticator's codes. A pass asks, one request at a time and in vault order, for the code of each
 * item whose card is in view and has none of the current step yet; only a finished pass puts its codes in
 * the shown map, and an older pass never overwrites a newer one's. A pass runs when the view opens, when
 * the items or their secrets change, when cards come into view, and just after each 30-second step, when
 * every code changes; between passes the style sheet counts the seconds down on the cards. On
 * unmount the timer stops and unfinished passes are dropped.
 */
export function useCodePasses(items: readonly VaultItem[], getTotpToken: GetTotpToken): CodePasses {
  const [codes, setCodes] = useState<CodeMap>(() => new Map());
  const fetchRef = useRef(getTotpToken);
  useEffect(() => {
    fetchRef.current = getTotpToken;
  });
  // How many cards of each item are in view.
  const inView = useRef(new Map<string, number>());
  // Set by the running passes: looks again for cards without a code of the current step.
  const lookAgain = useRef<(() => void) | null>(null);

  // A key of ids and secrets: a new items array with the same secrets does not restart the passes.
  const sourcesKey = useMemo(
    () => JSON.stringify(items.flatMap((item) => {
      const secret = secretOf(item);
      return secret === null ? [] : [[item.id, secret]];
    })),
    [items],
  );

  useEffect(() => {
    const sources = JSON.parse(sourcesKey) as [string, string][];
    if (sources.length === 0) return undefined;
    let stopped = false;
    let started = 0;
    // What is shown, and the pass each code came from.
    const shown = new Map<string, CodeEntry>();
    const shownFrom = new Map<string, number>();
    // The step each card's code is being asked for.
    const asking = new Map<string, number>();

    const pass = async (wanted: [string, string][], step: number) => {
      started += 1;
      const number = started;
      for (const [id] of wanted) asking.set(id, step);
      const answers: [string, CodeEntry][] = [];
      for (const [id, secret] of wanted) {
        let entry: CodeEntry;
        const askedAt = wallSecond();
        try {
          const [code, seconds] = await fetchRef.current(secret);
          entry = { code: String(code), secondsRemaining: Number(seconds), askedAt };
        } catch {
          entry = { ...FAILED_ENTRY, askedAt };
        }
        if (stopped) return;
        answers.push([id, entry]);
      }
      // Two passes can overlap when the backend is slow; an older one never overwrites a newer one.
      let changed = false;
      for (const [id, entry] of answers) {
        if (asking.get(id) === step) asking.delete(id);
        if ((shownFrom.get(id) ?? 0) > number) continue;
        shown.set(id, entry);
        shownFrom.set(id, number);
        changed = true;
      }
      if (changed && !stopped) setCodes(new Map(shown));
    };

    const look = () => {
      const step = stepOf(Date.now() / 1000);
      const wanted = sources.filter(([id]) => {
        const entry = shown.get(id);
        return inView.current.has(id) && asking.get(id) !== step && !(entry && stepOf(entry.askedAt) >= step);
      });
      if (wanted.length > 0) void pass(wanted, step);
    };

    // Cards that come into view together are asked for in one pass.
    let soon: ReturnType<typeof setTimeout> | undefined;
    lookAgain.current = () => {
      if (soon === undefined) soon = setTimeout(() => {
        soon = undefined;
        if (!stopped) look();
      }, 0);
    };
    let timer: ReturnType<typeof setTimeout>;
    const atEachStep = () => {
      timer = setTimeout(() => {
        look();
        atEachStep();
      }, nextPassIn(Date.now()));
    };
    look();
    atEachStep();
    return () => {
      stopped = true;
      lookAgain.current = null;
      clearTimeout(timer);
      clearTimeout(soon);
    };
  }, [sourcesKey]);

  const setInView = useCallback((id: string, seen: boolean) => {
    const cards = (inView.current.get(id) ?? 0) + (seen ? 1 : -1);
    if (cards > 0) inView.current.set(id, cards);
    else inView.current.delete(id);
    if (seen) lookAgain.current?.();
  }, []);

  return { codes, setInView };
}
