import { RefreshCw, Shield } from 'lucide-react';
import type { Vault } from '../../api/types';
import Glow from '../../ui/Glow';
import CreateVaultForm from './CreateVaultForm';
import UnlockForm from './UnlockForm';

type Props = {
  isNewUser: boolean;
  onUnlocked: (vault: Vault) => void;
  onOpenConnect?: () => void;
  onOpenUpdate?: () => void;
};

/** The full-window lock screen: the create form on first start, the unlock form afterwards. */
export default function UnlockScreen({ isNewUser, onUnlocked, onOpenConnect, onOpenUpdate }: Props) {
  return (
    // m-auto rather than centring the row: a card taller than the window still scrolls to its top.
    <div className="flex h-full overflow-y-auto bg-page p-4">
      <div className="relative m-auto w-full max-w-md overflow-hidden rounded-3xl border border-line bg-surface p-8 shadow-2xl">
        <Glow shape="disc-10rem" className="-top-64 -right-64 size-136" color="var(--color-accent)" percent={20} />
        <header className="relative mb-6 flex flex-col items-center text-center">
          <div className="mb-4 flex size-16 items-center justify-center rounded-2xl bg-linear-to-tr from-tile-from to-tile-to shadow-lg shadow-accent/20">
            <Shield size={32} className="text-fg-strong" />
          </div>
          <h1 className="text-xl font-bold text-fg-strong">Tarvek Passwords</h1>
          <p className="mt-1 text-xs text-fg-muted">
            {isNewUser ? 'Proteção com criptografia Zero-Knowledge de nível militar' : 'Seu cofre está protegido e bloqueado'}
          </p>
        </header>
        <div className="relative">
          {isNewUser ? <CreateVaultForm onUnlocked={onUnlocked} /> : <UnlockForm onUnlocked={onUnlocked} onOpenConnect={onOpenConnect} />}
        </div>
        <footer className="relative mt-6 flex items-center justify-between border-t border-line pt-4 text-xs text-fg-muted">
          <span>Tarvek Passwords</span>
          {onOpenUpdate && (
            <button type="button" onClick={onOpenUpdate} className="flex items-center gap-1.5 rounded-lg px-2 py-1 hover:text-fg-strong">
              <RefreshCw size={12} />
              Verificar Atualizações
            </button>
          )}
        </footer>
      </div>
    </div>
  );
}
