import { useCallback, useEffect, useMemo, useRef } from 'react';
import type { Vault } from '../api/types';
import type { VaultApi } from '../api/vault-api';

type Handlers = { onFailed: (error: unknown) => void; onSaved: () => void };

export type VaultSaver = {
  /** Queues the whole vault; a vault still waiting is replaced by this newer one. */
  save(vault: Vault): void;
  /** Resolves once nothing is in flight or waiting (before a lock drops the backend's key). */
  flush(): Promise<void>;
};

/**
 * Sends saves one at a time in order, so an older vault can never land after a newer one, and
 * skips vaults that a newer one replaced before they were sent.
 */
export function useVaultSaver(api: VaultApi, handlers: Handlers): VaultSaver {
  const handlersRef = useRef(handlers);
  handlersRef.current = handlers;
  const waiting = useRef<Vault | null>(null);
  const running = useRef<Promise<void> | null>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const drain = useCallback(async () => {
    while (waiting.current) {
      const vault = waiting.current;
      waiting.current = null;
      try {
        await api.saveVault(vault);
        if (mounted.current) handlersRef.current.onSaved();
      } catch (error) {
        console.error('Erro ao salvar cofre:', error);
        if (mounted.current) handlersRef.current.onFailed(error);
      }
    }
    running.current = null;
  }, [api]);

  const save = useCallback(
    (vault: Vault) => {
      waiting.current = vault;
      running.current ??= drain();
    },
    [drain],
  );

  const flush = useCallback(async () => {
    while (running.current) await running.current;
  }, []);

  // One object for the hook's life, so what the shell builds from it is built once.
  return useMemo(() => ({ save, flush }), [save, flush]);
}
