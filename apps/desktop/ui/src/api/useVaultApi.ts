import { useContext } from 'react';
import { VaultApiContext } from './vault-api-context';
import type { VaultApi } from './vault-api';

/** The gateway; throws when no provider is above, so a missing one shows at once. */
export function useVaultApi(): VaultApi {
  const api = useContext(VaultApiContext);
  if (!api) throw new Error('useVaultApi needs a VaultApiProvider above it');
  return api;
}
