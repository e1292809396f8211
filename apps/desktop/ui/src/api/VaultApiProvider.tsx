import { createContext, useContext, type ReactNode } from 'react';
import type { VaultApi } from './vault-api';

const VaultApiContext = createContext<VaultApi | null>(null);

type Props = { api: VaultApi; children: ReactNode };

/** Hands the gateway to every component below; tests pass a fake here. */
export default function VaultApiProvider({ api, children }: Props) {
  return <VaultApiContext.Provider value={api}>{children}</VaultApiContext.Provider>;
}

/** The gateway; throws when no provider is above, so a missing one shows at once. */
export function useVaultApi(): VaultApi {
  const api = useContext(VaultApiContext);
  if (!api) throw new Error('useVaultApi needs a VaultApiProvider above it');
  return api;
}
