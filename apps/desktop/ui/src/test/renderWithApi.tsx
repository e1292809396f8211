import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import VaultApiProvider from '../api/VaultApiProvider';
import type { VaultApi } from '../api/vault-api';

/** Renders `ui` below the providers the page's components expect, with the given gateway. */
export function renderWithApi(ui: ReactElement, api: VaultApi) {
  return render(<VaultApiProvider api={api}>{ui}</VaultApiProvider>);
}
