import { useEffect, useState } from 'react';
import { vaultApi } from '../api/vault-api';

export default function AppRoot() {
  const [exists, setExists] = useState<boolean | null>(null);
  useEffect(() => {
    let stale = false;
    void vaultApi.checkVaultExists().then((answer) => {
      if (!stale) setExists(answer);
    });
    return () => {
      stale = true;
    };
  }, []);
  return (
    <div className="flex h-screen items-center justify-center bg-page text-fg">
      <p data-testid="vault-exists">{exists === null ? '…' : exists ? 'Cofre encontrado' : 'Nenhum cofre'}</p>
    </div>
  );
}
