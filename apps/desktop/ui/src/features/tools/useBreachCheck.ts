import { useCallback, useEffect, useRef, useState } from 'react';
import type { BreachOutcome } from '../../api/vault-api';
import type { VaultItem } from '../vault/types';
import type { LoginItem } from './health';

export type BreachResult = { item: VaultItem; count: number };

export type BreachCheck = {
  running: boolean;
  done: boolean;
  /** Listed logins, in vault order. */
  results: BreachResult[];
  /** Logins whose password could not be checked (service unreachable, refused answer, failed command). */
  unchecked: number;
  run: () => void;
};

export type LookUp = (password: string) => Promise<BreachOutcome>;

/**
 * The breach check: one login at a time, one request outstanding. Unmounting (closing the dialog)
 * ends a running check: no further request is sent and its results are shown nowhere.
 */
export function useBreachCheck(logins: readonly LoginItem[], lookUp: LookUp): BreachCheck {
  const [running, setRunning] = useState(false);
  const [done, setDone] = useState(false);
  const [results, setResults] = useState<BreachResult[]>([]);
  const [unchecked, setUnchecked] = useState(0);
  const alive = useRef(true);
  const busy = useRef(false);
  // The run reads the logins of the moment it was started.
  const loginsRef = useRef(logins);
  loginsRef.current = logins;

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const run = useCallback(() => {
    if (busy.current) return;
    busy.current = true;
    setRunning(true);
    setDone(false);
    const queue = loginsRef.current.filter(({ login }) => typeof login.password === 'string' && login.password !== '');
    void (async () => {
      const found: BreachResult[] = [];
      let failed = 0;
      for (const { item, login } of queue) {
        if (!alive.current) return;
        try {
          const outcome = await lookUp(login.password);
          if (!outcome.checked) failed += 1;
          // Filler lines of the padded answer carry 0: never a breach.
          else if (outcome.count !== null && outcome.count > 0) found.push({ item, count: outcome.count });
        } catch (error) {
          console.warn('Erro ao verificar item:', item.title, error);
          failed += 1;
        }
      }
      busy.current = false;
      if (!alive.current) return;
      setResults(found);
      setUnchecked(failed);
      setRunning(false);
      setDone(true);
    })();
  }, [lookUp]);

  return { running, done, results, unchecked, run };
}
