import { useCallback, useEffect, useRef } from 'react';
import type { ConnectStatus, Vault } from '../../api/types';
import type { VaultApi } from '../../api/vault-api';
import { errorText } from '../../lib/error-text';
import { useLatestReducer } from '../../lib/useLatestReducer';
import { connectReducer, initialConnect, type ConnectMode, type ConnectState } from './connect-session';

export { SESSION_SECONDS, type ConnectMode } from './connect-session';

export const COUNTDOWN_TICK_MS = 1000;
export const POLL_INTERVAL_MS = 1200;
/** The success view stays this long before the shell hears of it. */
export const SUCCESS_PAUSE_MS: Record<ConnectMode, number> = { unlock: 1000, pair: 1200 };

export const UNPAIR_CONFIRMATION =
  'Deseja realmente desvincular o celular cadastrado? Ele não poderá mais desbloquear o computador.';
export const UNPAIR_FAILED = 'Erro ao desvincular aparelho.';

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
 * The Connect dialog's session: start sequence, countdown, polling and unpairing, each an effect of
 * the phase it belongs to. A status answer counts only for the session it was asked about and only
 * while that session is still awaited, so a late or repeated answer never brings back a view the
 * dialog has left, nor reports success twice.
 */
export function useConnectSession({ api, mode, onSuccess, onUnpaired }: Options): ConnectControls {
  const [state, dispatch, latest] = useLatestReducer(connectReducer, () => initialConnect);
  const { phase } = state;
  // The shell's handlers as of the last render: a success is delivered after its pause, when the
  // dialog may be gone, and the parents pass fresh closures at every render.
  const handlers = useRef({ onSuccess, onUnpaired });
  useEffect(() => {
    handlers.current = { onSuccess, onUnpaired };
  });

  const startRun = phase.kind === 'starting' ? state.starts : null;
  useEffect(() => {
    if (startRun === null) return;
    let stale = false;
    void (async () => {
      try {
        const device = await api.hasPairedDevice();
        if (stale) return;
        dispatch({ type: 'phoneChecked', run: startRun, mode, device });
        if (mode === 'unlock' && !device) return;
        const session = await api.createConnectSession(mode);
        if (!stale) dispatch({ type: 'sessionMade', run: startRun, session });
      } catch (error) {
        if (stale) return;
        console.error('Falha ao inicializar sessão do Tarvek Connect:', error);
        dispatch({ type: 'startFailed', run: startRun, mode, error: errorText(error) });
      }
    })();
    return () => {
      stale = true;
    };
  }, [api, mode, startRun, dispatch]);

  const awaited = phase.kind === 'waiting' ? phase.session.session_id : null;
  useEffect(() => {
    if (awaited === null) return;
    const timer = setInterval(() => dispatch({ type: 'tick' }), COUNTDOWN_TICK_MS);
    return () => clearInterval(timer);
  }, [awaited, dispatch]);

  useEffect(() => {
    if (awaited === null) return;
    // Polls do not wait for each other; answers that come after the dialog closed are dropped.
    let stale = false;
    const answered = (status: ConnectStatus) => {
      if (stale) return;
      const before = latest.current.phase;
      dispatch({ type: 'status', mode, asked: awaited, status });
      const after = latest.current.phase;
      if (after === before || after.kind !== 'succeeded') return;
      // Timed from the answer and not cancelled by closing: a success already shown is still delivered.
      setTimeout(() => {
        if (mode === 'unlock' && after.vault) handlers.current.onSuccess(after.vault);
        else handlers.current.onSuccess();
      }, SUCCESS_PAUSE_MS[mode]);
    };
    const timer = setInterval(() => {
      api.checkConnectStatus(awaited).then(answered, (error: unknown) => console.warn('Erro no polling do Connect:', error));
    }, POLL_INTERVAL_MS);
    return () => {
      stale = true;
      clearInterval(timer);
    };
  }, [api, mode, awaited, dispatch, latest]);

  const start = useCallback(() => dispatch({ type: 'start' }), [dispatch]);

  const unpair = useCallback(() => {
    if (!window.confirm(UNPAIR_CONFIRMATION)) return;
    dispatch({ type: 'unpairStarted' });
    void (async () => {
      try {
        await api.unpairDevice();
      } catch (error) {
        console.error('Falha ao desvincular aparelho:', error);
        dispatch({ type: 'unpairFailed' });
        window.alert(UNPAIR_FAILED);
        return;
      }
      handlers.current.onUnpaired();
      // After the dialog closed this changes nothing, so no new session is asked for.
      dispatch({ type: 'unpaired' });
    })();
  }, [api, dispatch]);

  return { ...state, start, unpair };
}
