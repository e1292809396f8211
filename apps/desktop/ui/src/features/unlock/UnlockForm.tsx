import { useState, type FormEvent } from 'react';
import { Lock, Smartphone } from 'lucide-react';
import type { Vault } from '../../api/types';
import { useVaultApi } from '../../api/VaultApiProvider';
import FormError from './FormError';
import PasswordInput from './PasswordInput';

type Props = { onUnlocked: (vault: Vault) => void; onOpenConnect?: () => void };

/** Opens the existing vault with the master password, or hands over to phone unlock. */
export default function UnlockForm({ onUnlocked, onOpenConnect }: Props) {
  const api = useVaultApi();
  const [password, setPassword] = useState('');
  const [shown, setShown] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || password === '') return;
    setBusy(true);
    setError(null);
    try {
      onUnlocked(await api.unlockVault(password));
    } catch {
      // A missing or damaged file reads the same as a wrong password.
      setError('Senha incorreta. Tente novamente.');
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="space-y-4">
      <form onSubmit={(e) => void submit(e)} className="space-y-4">
        <div className="space-y-1.5">
          <label htmlFor="unlock-password" className="text-xs font-semibold text-fg-muted">
            Digite sua Senha Mestra para Desbloquear
          </label>
          <PasswordInput
            id="unlock-password"
            value={password}
            placeholder="Sua senha mestra"
            onChange={setPassword}
            shown={shown}
            onToggleShown={() => setShown((s) => !s)}
            autoFocus
          />
        </div>
        <FormError message={error} />
        <button type="submit" disabled={busy} className="btn-primary flex w-full items-center justify-center gap-2 py-3 text-sm">
          {!busy && <Lock size={16} />}
          {busy ? 'Descriptografando...' : 'Desbloquear Cofre'}
        </button>
      </form>
      {onOpenConnect && (
        <>
          <div className="flex items-center gap-3 text-[11px] tracking-wider text-fg-faint uppercase">
            <span className="h-px flex-1 bg-line" />
            ou
            <span className="h-px flex-1 bg-line" />
          </div>
          <button
            type="button"
            onClick={onOpenConnect}
            className="group flex w-full items-center justify-center gap-2 rounded-xl border border-accent/30 bg-surface-raised py-3 text-sm font-bold text-accent-text"
          >
            <Smartphone size={16} className="transition-transform group-hover:scale-110" />
            Desbloquear com Celular (Face ID)
          </button>
        </>
      )}
    </div>
  );
}
