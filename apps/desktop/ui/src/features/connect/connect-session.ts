// The Connect dialog's session as one state at a time, and every way it moves on, as a pure reducer.
// The hook runs the calls and timers; an answer that no longer fits the state changes nothing.
import type { ConnectSession, ConnectStatus, PairedDeviceInfo, Vault } from '../../api/types';

export type ConnectMode = 'pair' | 'unlock';

export const SESSION_SECONDS = 60;

export type ConnectPhase =
  /** Checking the paired phone, then asking for a fresh session. */
  | { kind: 'starting' }
  /** Mode "unlock" with no paired phone: nothing to wait for. */
  | { kind: 'noPhone' }
  /** The start sequence failed: the failure's own text, possibly empty. */
  | { kind: 'failed'; error: string }
  /** The link is shown and polled until the phone answers or the time runs out. */
  | { kind: 'waiting'; session: ConnectSession; secondsLeft: number }
  | { kind: 'expired'; session: ConnectSession }
  /** Final: the phone answered; in mode "unlock" with the vault it opened, when the status carried one. */
  | { kind: 'succeeded'; session: ConnectSession; vault: Vault | null };

export type ConnectState = {
  phase: ConnectPhase;
  /** The paired phone as last checked; kept while a new start sequence runs. */
  paired: PairedDeviceInfo | null;
  unpairing: boolean;
  /** Start sequences begun; a new one makes the answers of the ones before it stale. */
  starts: number;
};

export type ConnectAction =
  | { type: 'start' }
  /** The answers of the start sequence numbered `run`. */
  | { type: 'phoneChecked'; run: number; mode: ConnectMode; device: PairedDeviceInfo | null }
  | { type: 'sessionMade'; run: number; session: ConnectSession }
  | { type: 'startFailed'; run: number; mode: ConnectMode; error: string }
  | { type: 'tick' }
  | { type: 'status'; mode: ConnectMode; asked: string; status: ConnectStatus }
  | { type: 'unpairStarted' }
  | { type: 'unpairFailed' }
  /** The phone was removed: forget it and start over. */
  | { type: 'unpaired' };

export const initialConnect: ConnectState = { phase: { kind: 'starting' }, paired: null, unpairing: false, starts: 1 };

// A success is final: nothing brings the dialog back from it.
function start(state: ConnectState): ConnectState {
  if (state.phase.kind === 'succeeded') return state;
  return { ...state, phase: { kind: 'starting' }, starts: state.starts + 1 };
}

// An answer of the start sequence counts only while that sequence is the one running.
const startedBy = (state: ConnectState, run: number) => state.phase.kind === 'starting' && state.starts === run;

function answer(state: ConnectState, mode: ConnectMode, asked: string, status: ConnectStatus): ConnectState {
  const { phase } = state;
  // Only the session shown, and only while it is awaited.
  if (phase.kind !== 'waiting' || phase.session.session_id !== asked) return state;
  const { session } = phase;
  if (status.expired) return { ...state, phase: { kind: 'expired', session } };
  if (mode === 'unlock' && status.unlocked) return { ...state, phase: { kind: 'succeeded', session, vault: status.vault ?? null } };
  if (mode === 'pair' && status.approved) return { ...state, phase: { kind: 'succeeded', session, vault: null } };
  return state;
}

export function connectReducer(state: ConnectState, action: ConnectAction): ConnectState {
  const { phase } = state;
  switch (action.type) {
    case 'start':
      return start(state);
    case 'phoneChecked':
      if (!startedBy(state, action.run)) return state;
      if (action.mode === 'unlock' && !action.device) return { ...state, paired: null, phase: { kind: 'noPhone' } };
      return { ...state, paired: action.device };
    case 'sessionMade':
      if (!startedBy(state, action.run)) return state;
      return { ...state, phase: { kind: 'waiting', session: action.session, secondsLeft: SESSION_SECONDS } };
    case 'startFailed':
      if (!startedBy(state, action.run)) return state;
      // In mode "unlock" a phone that could not be checked counts as none.
      if (action.mode === 'unlock' && !state.paired) return { ...state, phase: { kind: 'noPhone' } };
      return { ...state, phase: { kind: 'failed', error: action.error } };
    case 'tick':
      if (phase.kind !== 'waiting') return state;
      if (phase.secondsLeft <= 1) return { ...state, phase: { kind: 'expired', session: phase.session } };
      return { ...state, phase: { ...phase, secondsLeft: phase.secondsLeft - 1 } };
    case 'status':
      return answer(state, action.mode, action.asked, action.status);
    case 'unpairStarted':
      return { ...state, unpairing: true };
    case 'unpairFailed':
      return { ...state, unpairing: false };
    case 'unpaired':
      return start({ ...state, unpairing: false, paired: null });
  }
}
