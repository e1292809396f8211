import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './theme/theme.css';
import AppRoot from './app/AppRoot';
import VaultApiProvider from './api/VaultApiProvider';
import { createVaultApi } from './api/vault-api';

// The preview (answers from local storage) exists only in the development build.
const api = createVaultApi({ preview: import.meta.env.DEV });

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
