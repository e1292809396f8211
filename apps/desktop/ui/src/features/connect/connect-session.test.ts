import { describe, expect, it } from 'vitest';
import type { ConnectSession, ConnectStatus, PairedDeviceInfo } from '../../api/types';
import { sampleVault } from '../../test/records';
import { connectReducer, initialConnect, SESSION_SECONDS, type ConnectAction, type ConnectState } from './connect-session';

const phone: PairedDeviceInfo = { device_id: 'd-1', device_name: 'Pixel da Ana', paired_at: 1_700_000_000 };
const session = (id: string): ConnectSession => ({ session_id: id, mode: 'pair', mobile_url: `http://127.0.0.1:48520/mobile?session=${id}`, approved: false, unlocked: false, created_at: 0 });
const s1 = session('s-1');
const s2 = session('s-2');
const status = (asked: string, fields: Partial<ConnectStatus>, mode: 'pair' | 'unlock' = 'pair'): ConnectAction => ({
  type: 'status',
  mode,
  asked,
  status: { session_id: asked, mode, approved: false, unlocked: false, expired: false, vault: null, ...fields },
});

const waiting = (secondsLeft = SESSION_SECONDS, paired: PairedDeviceInfo | null = null): ConnectState => ({
  phase: { kind: 'waiting', session: s1, secondsLeft },
  paired,
  unpairing: false,
  starts: 1,
});
const expired: ConnectState = { ...waiting(), phase: { kind: 'expired', session: s1 } };
const succeeded: ConnectState = { ...waiting(), phase: { kind: 'succeeded', session: s1, vault: null }, paired: phone };
const ticks = (n: number): ConnectAction[] => Array.from({ length: n }, () => ({ type: 'tick' }));

type Row = { name: string; from: ConnectState; actions: ConnectAction[]; expected: Partial<ConnectState> };
const rows: Row[] = [
  { name: 'opens starting, with no phone known', from: initialConnect, actions: [], expected: { phase: { kind: 'starting' }, paired: null, unpairing: false, starts: 1 } },
  {
    name: 'pair: a session after the phone check, with 60 s',
    from: initialConnect,
    actions: [{ type: 'phoneChecked', run: 1, mode: 'pair', device: null }, { type: 'sessionMade', run: 1, session: s1 }],
    expected: { phase: { kind: 'waiting', session: s1, secondsLeft: 60 }, paired: null },
  },
  {
    name: 'pair: the paired phone is shown beside the session',
    from: initialConnect,
    actions: [{ type: 'phoneChecked', run: 1, mode: 'pair', device: phone }, { type: 'sessionMade', run: 1, session: s1 }],
    expected: { phase: { kind: 'waiting', session: s1, secondsLeft: 60 }, paired: phone },
  },
  { name: 'unlock: no paired phone, nothing to wait for', from: initialConnect, actions: [{ type: 'phoneChecked', run: 1, mode: 'unlock', device: null }], expected: { phase: { kind: 'noPhone' } } },
  { name: 'unlock: a paired phone, still starting', from: initialConnect, actions: [{ type: 'phoneChecked', run: 1, mode: 'unlock', device: phone }], expected: { phase: { kind: 'starting' }, paired: phone } },
  { name: 'unlock: a failed phone check counts as no phone', from: initialConnect, actions: [{ type: 'startFailed', run: 1, mode: 'unlock', error: 'sem disco' }], expected: { phase: { kind: 'noPhone' } } },
  {
    name: 'unlock: a failed session with a phone says the failure',
    from: initialConnect,
    actions: [{ type: 'phoneChecked', run: 1, mode: 'unlock', device: phone }, { type: 'startFailed', run: 1, mode: 'unlock', error: 'porta ocupada' }],
    expected: { phase: { kind: 'failed', error: 'porta ocupada' }, paired: phone },
  },
  { name: 'pair: a failure keeps its own text, even empty', from: initialConnect, actions: [{ type: 'startFailed', run: 1, mode: 'pair', error: '' }], expected: { phase: { kind: 'failed', error: '' } } },
  {
    name: 'a new start keeps the known phone and makes the earlier answers stale',
    from: { ...expired, paired: phone },
    actions: [{ type: 'start' }, { type: 'sessionMade', run: 1, session: s1 }, { type: 'phoneChecked', run: 1, mode: 'pair', device: null }],
    expected: { phase: { kind: 'starting' }, paired: phone, starts: 2 },
  },
  { name: 'the newest start sequence is heard', from: expired, actions: [{ type: 'start' }, { type: 'sessionMade', run: 2, session: s2 }], expected: { phase: { kind: 'waiting', session: s2, secondsLeft: 60 } } },
  { name: 'trying again after a failure', from: { ...initialConnect, phase: { kind: 'failed', error: 'x' } }, actions: [{ type: 'start' }], expected: { phase: { kind: 'starting' }, starts: 2 } },
  { name: 'a session answer outside the start is dropped', from: waiting(), actions: [{ type: 'sessionMade', run: 1, session: s2 }], expected: { phase: { kind: 'waiting', session: s1, secondsLeft: 60 } } },
  { name: 'the countdown takes a second a tick', from: waiting(), actions: ticks(59), expected: { phase: { kind: 'waiting', session: s1, secondsLeft: 1 } } },
  { name: 'the 60th tick expires the link', from: waiting(), actions: ticks(60), expected: { phase: { kind: 'expired', session: s1 } } },
  { name: 'ticks after the expiry change nothing', from: expired, actions: ticks(3), expected: { phase: { kind: 'expired', session: s1 } } },
  { name: 'pair: an approval succeeds without a vault', from: waiting(), actions: [status('s-1', { approved: true, vault: sampleVault() })], expected: { phase: { kind: 'succeeded', session: s1, vault: null } } },
  { name: 'pair: an unlock alone is not an approval', from: waiting(), actions: [status('s-1', { unlocked: true })], expected: { phase: { kind: 'waiting', session: s1, secondsLeft: 60 } } },
  {
    name: 'unlock: an unlock succeeds with the vault it carried',
    from: waiting(60, phone),
    actions: [status('s-1', { approved: true, unlocked: true, vault: sampleVault() }, 'unlock')],
    expected: { phase: { kind: 'succeeded', session: s1, vault: sampleVault() } },
  },
  { name: 'unlock: an unlock without a vault still succeeds', from: waiting(60, phone), actions: [status('s-1', { unlocked: true }, 'unlock')], expected: { phase: { kind: 'succeeded', session: s1, vault: null } } },
  { name: 'unlock: an approval alone does not end the wait', from: waiting(60, phone), actions: [status('s-1', { approved: true }, 'unlock')], expected: { phase: { kind: 'waiting', session: s1, secondsLeft: 60 } } },
  { name: 'a status saying expired wins over an approval', from: waiting(), actions: [status('s-1', { expired: true, approved: true })], expected: { phase: { kind: 'expired', session: s1 } } },
  { name: 'a plain status keeps the wait and the countdown', from: waiting(30), actions: [status('s-1', {})], expected: { phase: { kind: 'waiting', session: s1, secondsLeft: 30 } } },
  { name: 'an earlier session\'s answer is dropped', from: { ...waiting(), phase: { kind: 'waiting', session: s2, secondsLeft: 60 } }, actions: [status('s-1', { expired: true })], expected: { phase: { kind: 'waiting', session: s2, secondsLeft: 60 } } },
  { name: 'an approval after the countdown expired is dropped', from: expired, actions: [status('s-1', { approved: true })], expected: { phase: { kind: 'expired', session: s1 } } },
  {
    name: 'a success is reported once, whatever comes after it',
    from: waiting(),
    actions: [status('s-1', { approved: true }), status('s-1', { approved: true }), status('s-1', { expired: true }), ...ticks(70), { type: 'start' }],
    expected: { phase: { kind: 'succeeded', session: s1, vault: null }, starts: 1 },
  },
  { name: 'unpairing marks the button busy and keeps the wait', from: waiting(40, phone), actions: [{ type: 'unpairStarted' }, { type: 'tick' }], expected: { unpairing: true, paired: phone, phase: { kind: 'waiting', session: s1, secondsLeft: 39 } } },
  { name: 'a failed unpairing keeps the phone and the session', from: waiting(40, phone), actions: [{ type: 'unpairStarted' }, { type: 'unpairFailed' }], expected: { unpairing: false, paired: phone, phase: { kind: 'waiting', session: s1, secondsLeft: 40 } } },
  { name: 'unpairing forgets the phone and starts over', from: waiting(40, phone), actions: [{ type: 'unpairStarted' }, { type: 'unpaired' }], expected: { unpairing: false, paired: null, phase: { kind: 'starting' }, starts: 2 } },
  { name: 'unpairing after a success forgets the phone only', from: succeeded, actions: [{ type: 'unpairStarted' }, { type: 'unpaired' }], expected: { paired: null, phase: succeeded.phase } },
];

describe('connectReducer', () => {
  it.each(rows)('$name', ({ from, actions, expected }) => {
    expect(actions.reduce(connectReducer, from)).toMatchObject(expected);
  });

  // The hook delivers a success only when the phase object changes to a success.
  it('gives the same state back for an answer it drops', () => {
    expect(connectReducer(succeeded, status('s-1', { approved: true }))).toBe(succeeded);
    expect(connectReducer(expired, { type: 'tick' })).toBe(expired);
  });
});
