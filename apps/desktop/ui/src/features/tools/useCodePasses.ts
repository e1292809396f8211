import { useEffect, useMemo, useRef, useState } from 'react';
import type { VaultItem } from '../vault/types';
import { secretOf } from './tool-views';

export type CodeEntry = { code: string; secondsRemaining: number };
export type CodeMap = ReadonlyMap<string, CodeEntry>;
export type GetTotpToken = (secret: string) => Promise<[string, number]>;

export const FAILED_ENTRY: CodeEntry = { code: '------', secondsRemaining: 0 };
export const PASS_INTERVAL_MS = 1000;

type Source = { id: string; secret: string };

/**
 * The authenticator's codes: every second a pass asks for each item's code, one request at a time,
 * and only a finished pass replaces the shown map, whole. Passes restart when the items or their
 * secrets change; on unmount the timer stops and unfinished passes are dropped.
 */
export function useCodePasses(items: readonly VaultItem[], getTotpToken: GetTotpToken): CodeMap {
  const [codes, setCodes] = useState<CodeMap>(() => new Map());
  const fetchRef = useRef(getTotpToken);
  useEffect(() => {
    fetchRef.current = getTotpToken;
  });

  // A key of ids and secrets: a new items array with the same secrets does not restart the passes.
  const sourcesKey = useMemo(
    () => JSON.stringify(items.flatMap((item) => {
      const secret = secretOf(item);
      return secret === null ? [] : [[item.id, secret]];
    })),
    [items],
  );

  useEffect(() => {
    const sources: Source[] = (JSON.parse(sourcesKey) as [string, string][]).map(([id, secret]) => ({ id, secret }));
    if (sources.length === 0) return undefined;
    let stopped = false;
    let started = 0;
    let shown = 0;

    const pass = async () => {
      started += 1;
      const number = started;
      const next = new Map<string, CodeEntry>();
      for (const { id, secret } of sources) {
        let entry: CodeEntry;
        try {
          const [code, seconds] = await fetchRef.current(secret);
          entry = { code: String(code), secondsRemaining: Number(seconds) };
        } catch {
          entry = FAILED_ENTRY;
        }
        if (stopped) return;
        next.set(id, entry);
      }
      // Two passes can overlap when the backend is slow; an older one never overwrites a newer one.
      if (stopped || number <= shown) return;
      shown = number;
      setCodes(next);
    };

    void pass();
    const timer = setInterval(() => void pass(), PASS_INTERVAL_MS);
    return () => {
      stopped = true;
      clearInterval(timer);
    };
  }, [sourcesKey]);

  return codes;
}
