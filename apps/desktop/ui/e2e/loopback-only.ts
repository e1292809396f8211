// Test traffic stays on this computer: every browser context opened through launchChromium aborts a
// request to an address beyond loopback and records it here, where the test run (loopback-setup.ts)
// or the benchmark finds it and fails.
import type { BrowserContext } from 'playwright-core';

/** The addresses beyond loopback that pages asked for since the last look. */
export const offLoopbackRequests: string[] = [];

const NETWORK_SCHEMES = new Set(['http:', 'https:', 'ws:', 'wss:']);

function isLoopbackHost(hostname: string): boolean {
  const host = hostname.toLowerCase();
  return host === 'localhost' || host.endsWith('.localhost') || host === '[::1]' || /^127(\.\d{1,3}){3}$/.test(host);
}

/** True for a network address (http, https, ws, wss) whose host is not a loopback one. */
export function leavesLoopback(url: URL): boolean {
  return NETWORK_SCHEMES.has(url.protocol) && !isLoopbackHost(url.hostname);
}

/** Aborts the context's requests and WebSockets beyond loopback, recording each address. */
export async function keepOnLoopback(context: BrowserContext): Promise<void> {
  await context.route(leavesLoopback, (route) => {
    offLoopbackRequests.push(route.request().url());
    return route.abort('blockedbyclient');
  });
  await context.routeWebSocket(leavesLoopback, (socket) => {
    offLoopbackRequests.push(socket.url());
    return socket.close({ code: 1008, reason: 'beyond loopback' });
  });
}

/** Hands back the recorded addresses and forgets them. */
export function takeOffLoopbackRequests(): string[] {
  return offLoopbackRequests.splice(0);
}
