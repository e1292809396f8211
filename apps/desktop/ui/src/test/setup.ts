import '@testing-library/jest-dom/vitest';
import { afterEach } from 'vitest';
import { cleanup, configure } from '@testing-library/react';
import { leavesLoopback } from '../../e2e/loopback-only';

// A loaded CI machine can take over a second to read a chosen file or settle a render; waiting longer
// for what must happen costs nothing when it does.
// The page's live region (ui/LiveAnnouncer) repeats a notice's text unseen: queries by text find what
// a person sees, and the tests of announcements look in the region itself.
configure({ asyncUtilTimeout: 5000, defaultIgnore: 'script, style, [data-slot="announcer"]' });

// Unit tests hand the page a fetch of their own; the real one refuses every address beyond loopback,
// and the test that asked for one fails.
const realFetch = globalThis.fetch;
const offLoopback: string[] = [];
globalThis.fetch = (input, init) => {
  const url = new URL(input instanceof Request ? input.url : String(input), window.location.href);
  if (!leavesLoopback(url)) return realFetch(input, init);
  offLoopback.push(url.href);
  return Promise.reject(new TypeError('Failed to fetch'));
};

afterEach(() => {
  cleanup();
  localStorage.clear();
  const seen = offLoopback.splice(0);
  if (seen.length > 0) throw new Error(`requests beyond loopback (refused): ${seen.join(', ')}`);
});
