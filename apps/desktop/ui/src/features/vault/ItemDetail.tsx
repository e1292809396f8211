import { useCallback } from 'react';
import { useVaultApi } from '../../api/VaultApiProvider';
import { copyToClipboard } from '../../lib/clipboard';
import ItemDetailView from './ItemDetailView';
import type { VaultItem } from './types';

type Props = {
  item: VaultItem;
  onClose: () => void;
  onEdit: () => void;
  onDelete: () => void;
};

/** The item detail dialog wired to the gateway and the page's copy action. */
export default function ItemDetail(props: Props) {
  const api = useVaultApi();
  const getTotpToken = useCallback((secret: string) => api.getTotpToken(secret), [api]);
  const openExternalUrl = useCallback((url: string) => void api.openExternalUrl(url), [api]);
  return (
    <ItemDetailView
      {...props}
      onCopy={copyToClipboard}
      getTotpToken={getTotpToken}
      openExternalUrl={openExternalUrl}
    />
  );
}
