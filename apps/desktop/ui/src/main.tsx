import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './theme/theme.css';
import AppRoot from './app/AppRoot';
import VaultApiProvider from './api/VaultApiProvider';
import { createVaultApi } from './api/vault-api';
import { keepAnimationsOnBeat } from './ui/cadence';

const api = createVaultApi();
keepAnimationsOnBeat(document);

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <VaultApiProvider api={api}>
        <AppRoot />
      </VaultApiProvider>
    </StrictMode>,
  );
}
