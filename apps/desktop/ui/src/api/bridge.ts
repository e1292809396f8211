// The shell's command bridge, loaded on first use as its own chunk. It only forwards to the object the
// shell injects before the page's script runs; the gateway (vault-api.ts) is its one caller.

export type TarvekBridge = {
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
};

declare global {
  interface Window {
    __TARVEK_BRIDGE__?: TarvekBridge;
  }
}

/** Runs one command; rejects with the command's error text, or when the shell's object is gone. */
export function invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
  const bridge = typeof window !== 'undefined' ? window.__TARVEK_BRIDGE__ : undefined;
  if (!bridge) {
    return Promise.reject('Ponte de comandos indisponível.');
  }
  return bridge.invoke(cmd, args);
}
