import { useEffect, useRef, useState } from 'react';

export type TotpAnswer = [code: string, secondsLeft: number];
export type GetTotpToken = (secret: string) => Promise<TotpAnswer>;

export type TotpState = { text: string; secondsLeft: number };

const INITIAL: TotpState = { text: '--- ---', secondsLeft: 30 };

/** "123456" reads "123 456"; shorter codes are shown as they came. */
export function formatTotpCode(code: string): string {
  return code.length >= 6 ? `${code.slice(0, 3)} ${code.slice(3)}` : code;
}

/**
 * Polls the code every second without waiting for the previous answer. Requests are numbered and
 * only an answer newer than the one shown is applied; answers after unmount are dropped.
 */
export function useTotpCode(secret: string | null, getTotpToken: GetTotpToken): TotpState {
  const [state, setState] = useState<TotpState>(INITIAL);
  // Kept in a ref so that a new function from the parent does not restart the polling.
  const fetchRef = useRef(getTotpToken);
  useEffect(() => {
    fetchRef.current = getTotpToken;
  });

  useEffect(() => {
    if (secret === null || secret === '') return undefined;
    let stale = false;
    let issued = 0;
    let applied = 0;
    const request = () => {
      issued += 1;
      const number = issued;
      Promise.resolve()
        .then(() => fetchRef.current(secret))
        .then(
          ([code, secondsLeft]) => {
            if (stale || number <= applied) return;
            applied = number;
            setState({ text: formatTotpCode(code), secondsLeft });
          },
          () => {
            if (stale || number <= applied) return;
            applied = number;
            setState((prev) => ({ ...prev, text: 'ERR 2FA' }));
          },
        );
    };
    request();
    const timer = setInterval(request, 1000);
    return () => {
      stale = true;
      clearInterval(timer);
    };
  }, [secret]);

  return state;
}
