import { createContext } from 'react';
import type { VaultApi } from './vault-api';

export const VaultApiContext = createContext<VaultApi | null>(null);
