// The authenticator with a real notion of the view: only the cards in (or near) it are asked for codes.
// A file of its own: the page keeps one observer for its life, made with the observer of this file.
import { act, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeApi } from '../../test/fake-api';
import { login } from '../../test/records';
import { renderWithApi } from '../../test/renderWithApi';
import AuthenticatorView from './AuthenticatorView';

type Callback = (entries: { target: Element; isIntersecting: boolean }[]) => void;
let notify: Callback = () => {};
const watched = new Set<Element>();

class FakeObserver {
  constructor(callback: Callback) {
    notify = callback;
  }
  observe(target: Element) {
    watched.add(target);
  }
  unobserve(target: Element) {
    watched.delete(target);
  }
  disconnect() {}
}

const tick = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
// The cards in vault order (a card out of view has no title to find it by).
const ORDER = ['Gmail', 'GitHub', 'Banco'];
const card = (title: string) => screen.getAllByRole('listitem')[ORDER.indexOf(title)]!;
const scroll = async (title: string, isIntersecting: boolean) => {
  act(() => notify([{ target: card(title), isIntersecting }]));
  await tick(0);
};
const codeOf = (title: string) => card(title).querySelector('[data-slot="code"]')?.textContent;

// 13 s into a 30-second step of the clock.
const START = Date.UTC(2025, 0, 1, 0, 0, 13);
const TO_NEXT_STEP = 17_000;

describe('AuthenticatorView in a scrolled view', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(START);
    vi.stubGlobal('IntersectionObserver', FakeObserver);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  const gmail = login({ totp_secret: 'AAAA' }, { title: 'Gmail' });
  const github = login({ totp_secret: 'BBBB' }, { title: 'GitHub' });
  const bank = login({ totp_secret: 'CCCC' }, { title: 'Banco' });

  it('asks only for the cards in view, and for each as it comes into view', async () => {
    const api = createFakeApi({ getTotpToken: async (secret) => [secret === 'AAAA' ? '111111' : '222222', 17] });
    renderWithApi(<AuthenticatorView items={[gmail, github, bank]} onSelectItem={vi.fn()} onNewTotp={vi.fn()} />, api);
    await tick(0);
    expect(watched.size).toBe(3);
    // Drawn until the observer first tells, then asked for only in view.
    expect(screen.getByRole('button', { name: 'Banco' })).toBeInTheDocument();
    expect(api.getTotpToken).not.toHaveBeenCalled();

    await scroll('Gmail', true);
    await scroll('GitHub', true);
    expect(api.getTotpToken.mock.calls.map(([secret]) => secret)).toEqual(['AAAA', 'BBBB']);
    expect(codeOf('Gmail')).toBe('111 111');
    expect(codeOf('Banco')).toBe('--- ---');

    // Out of view it is an empty entry; back within the step its code still holds, nothing is asked.
    await scroll('Gmail', false);
    expect(card('Gmail')).toBeEmptyDOMElement();
    expect(codeOf('GitHub')).toBe('222 222');
    await scroll('Gmail', true);
    expect(codeOf('Gmail')).toBe('111 111');
    expect(api.getTotpToken).toHaveBeenCalledTimes(2);

    // At the next step only the cards in view are asked again.
    await scroll('GitHub', false);
    await tick(TO_NEXT_STEP + 100);
    expect(api.getTotpToken.mock.calls.slice(2).map(([secret]) => secret)).toEqual(['AAAA']);

    // A card whose code is of an older step is asked as it comes back.
    await scroll('GitHub', true);
    expect(api.getTotpToken.mock.calls.slice(3).map(([secret]) => secret)).toEqual(['BBBB']);
  });

  it('asks for the cards that come into view together in one pass, in vault order', async () => {
    const answers: string[] = [];
    const api = createFakeApi({
      getTotpToken: async (secret) => {
        answers.push(secret);
        return ['123456', 17];
      },
    });
    renderWithApi(<AuthenticatorView items={[gmail, github, bank]} onSelectItem={vi.fn()} onNewTotp={vi.fn()} />, api);
    await tick(0);
    act(() => notify([card('Banco'), card('Gmail')].map((target) => ({ target, isIntersecting: true }))));
    await tick(0);
    expect(answers).toEqual(['AAAA', 'CCCC']);
  });
});
