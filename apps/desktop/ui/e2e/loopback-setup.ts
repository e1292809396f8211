// Fails the test whose pages asked for an address beyond loopback (aborted, never sent), and the file
// when it happened outside any test. The last of the after-each hooks, so closing the sessions counts too.
import { afterAll, afterEach } from 'vitest';
import { takeOffLoopbackRequests } from './loopback-only';

function failOnOffLoopbackRequests() {
  const seen = takeOffLoopbackRequests();
  if (seen.length > 0) throw new Error(`requests beyond loopback (aborted): ${seen.join(', ')}`);
}

afterEach(failOnOffLoopbackRequests);
afterAll(failOnOffLoopbackRequests);
