import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './theme/theme.css';
import AppRoot from './app/AppRoot';
import VaultApiProvider from './api/VaultApiProvider';
import { createVaultApi } from './api/vault-api';

const api = createVaultApi();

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
