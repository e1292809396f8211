import { useCallback, useEffect, useRef, useState } from 'react';
import type { ConnectSession, ConnectStatus, PairedDeviceInfo, Vault } from '../../api/types';
import type { VaultApi } from '../../api/vault-api';
import { errorText } from '../../lib/error-text';

export type ConnectMode = 'pair' | 'unlock';

export const SESSION_SECONDS = 60;
export const COUNTDOWN_TICK_MS = 1000;
export const POLL_INTERVAL_MS = 1200;
/** The success view stays this long before the shell hears of it. */
export const SUCCESS_PAUSE_MS: Record<ConnectMode, number> = { unlock: 1000, pair: 1200 };

export const UNPAIR_CONFIRMATION =
  'Deseja realmente desvincular o celular cadastrado? Ele não poderá mais desbloquear o computador.';
export const UNPAIR_FAILED = 'Erro ao desvincular aparelho.';

export type ConnectState = {
  session: ConnectSession | null;
  paired: PairedDeviceInfo | null;
  loading: boolean;
  success: boolean;
  expired: boolean;
  unpairing: boolean;
  /** Set when the last start sequence failed: the failure's own text, possibly empty. */
  startError: string | null;
  secondsLeft: number;
};

export type ConnectControls = ConnectState & {
  /** The start sequence: checks the paired phone, then asks for a fresh session. */
  start(): void;
  unpair(): void;
};

type Options = {
  api: VaultApi;
  mode: ConnectMode;
  onSuccess: (vault?: Vault) => void;
  onUnpaired: () => void;
};

/**
 * The Connect dialog's session: start sequence, countdown, polling and unpairing. A status answer
 * counts only for the session it was asked about and only while that session is still awaited, so a
 * late or repeated answer never brings back a view the dialog has left, nor reports success twice.
 */
export function useConnectSession({ api, mode, onSuccess, onUnpaired }: Options): ConnectControls {
  const [session, setSession] = useState<ConnectSession | null>(null);
  const [paired, setPaired] = useState<PairedDeviceInfo | null>(null);
  const [checkingPhone, setCheckingPhone] = useState(true);
  const [creatingSession, setCreatingSession] = useState(true);
  const [success, setSuccess] = useState(false);
  const [expired, setExpired] = useState(false);
  const [unpairing, setUnpairing] = useState(false);
  const [startError, setStartError] = useState<string | null>(null);
  const [secondsLeft, setSecondsLeft] = useState(SESSION_SECONDS);

  const alive = useRef(true);
  const generation = useRef(0);
  // The session whose answers still count; null while none is awaited.
  const awaited = useRef<string | null>(null);
  const succeeded = useRef(false);
  const seconds = useRef(SESSION_SECONDS);
  const callbacks = useRef({ onSuccess, onUnpaired });
  callbacks.current = { onSuccess, onUnpaired };

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
      awaited.current = null;
    };
  }, []);

  const start = useCallback(() => {
    const run = ++generation.current;
    const current = () => alive.current && run === generation.current;
    awaited.current = null;
    seconds.current = SESSION_SECONDS;
    setSession(null);
    setCreatingSession(true);
    setExpired(false);
    setStartError(null);
    setSecondsLeft(SESSION_SECONDS);
    void (async () => {
      try {
        const device = await api.hasPairedDevice();
        if (!current()) return;
        setPaired(device);
        setCheckingPhone(false);
        if (mode === 'unlock' && !device) {
          setCreatingSession(false);
          return;
        }
        const made = await api.createConnectSession(mode);
        if (!current()) return;
        awaited.current = made.session_id;
        setSession(made);
        setCreatingSession(false);
      } catch (error) {
        if (!current()) return;
        console.error('Falha ao inicializar sessão do Tarvek Connect:', error);
        setCheckingPhone(false);
        setCreatingSession(false);
        setStartError(errorText(error));
      }
    })();
  }, [api, mode]);

  useEffect(() => {
    start();
  }, [start]);

  const running = session !== null && !success && !expired && (mode !== 'unlock' || paired !== null);

  const expire = useCallback(() => {
    awaited.current = null;
    setExpired(true);
  }, []);

  const succeed = useCallback(
    (vault: Vault | null) => {
      awaited.current = null;
      if (succeeded.current) return;
      succeeded.current = true;
      setSuccess(true);
      // Not cancelled by closing: a success already shown is still delivered to the shell.
      setTimeout(() => {
        if (mode === 'unlock' && vault) callbacks.current.onSuccess(vault);
        else callbacks.current.onSuccess();
      }, SUCCESS_PAUSE_MS[mode]);
    },
    [mode],
  );

  const answer = useCallback(
    (asked: string, status: ConnectStatus) => {
      if (awaited.current !== asked) return;
      if (status.expired) expire();
      else if (mode === 'unlock' && status.unlocked) succeed(status.vault ?? null);
      else if (mode === 'pair' && status.approved) succeed(null);
    },
    [expire, mode, succeed],
  );

  useEffect(() => {
    if (!running) return;
    const timer = setInterval(() => {
      if (seconds.current <= 1) {
        clearInterval(timer);
        seconds.current = 0;
        setSecondsLeft(0);
        expire();
      } else {
        seconds.current -= 1;
        setSecondsLeft(seconds.current);
      }
    }, COUNTDOWN_TICK_MS);
    return () => clearInterval(timer);
  }, [running, session, expire]);

  useEffect(() => {
    if (!running || !session) return;
    const asked = session.session_id;
    const timer = setInterval(() => {
      api.checkConnectStatus(asked).then(
        (status) => answer(asked, status),
        (error: unknown) => console.warn('Erro no polling do Connect:', error),
      );
    }, POLL_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [api, running, session, answer]);

  const unpair = useCallback(() => {
    if (!window.confirm(UNPAIR_CONFIRMATION)) return;
    setUnpairing(true);
    void (async () => {
      try {
        await api.unpairDevice();
      } catch (error) {
        console.error('Falha ao desvincular aparelho:', error);
        if (alive.current) setUnpairing(false);
        window.alert(UNPAIR_FAILED);
        return;
      }
      callbacks.current.onUnpaired();
      if (!alive.current) return;
      setUnpairing(false);
      setPaired(null);
      start();
    })();
  }, [api, start]);

  return {
    session,
    paired,
    loading: checkingPhone || creatingSession,
    success,
    expired,
    unpairing,
    startError,
    secondsLeft,
    start,
    unpair,
  };
}
