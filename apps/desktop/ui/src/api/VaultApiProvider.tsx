import type { ReactNode } from 'react';
import { VaultApiContext } from './vault-api-context';
import type { VaultApi } from './vault-api';

type Props = { api: VaultApi; children: ReactNode };

/** Hands the gateway to every component below; tests pass a fake here. */
export default function VaultApiProvider({ api, children }: Props) {
  return <VaultApiContext.Provider value={api}>{children}</VaultApiContext.Provider>;
}
