import { useState, type FormEvent } from 'react';
import { ArrowRight, Sparkles } from 'lucide-react';
import type { Vault } from '../../api/types';
import { useVaultApi } from '../../api/VaultApiProvider';
import { errorText } from '../../lib/error-text';
import FormError from './FormError';
import PasswordInput from './PasswordInput';

type Props = { onUnlocked: (vault: Vault) => void };

export const MIN_MASTER_LENGTH = 6;

/** First start: a vault name and a new master password. */
export default function CreateVaultForm({ onUnlocked }: Props) {
  const api = useVaultApi();
  const [name, setName] = useState('');
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [shown, setShown] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    // Length in UTF-16 code units, nothing trimmed: six blanks are a valid password.
    if (password.length < MIN_MASTER_LENGTH) {
      setError('A senha mestra deve ter pelo menos 6 caracteres.');
      return;
    }
    if (password !== confirmation) {
      setError('As senhas não coincidem. Verifique a digitação.');
      return;
    }
    setBusy(true);
    setError(null);
    try {
      const vault = await api.createVault(name.trim() || 'Meu Cofre', password);
      onUnlocked(vault);
    } catch (failure) {
      setError(`Erro ao criar cofre: ${errorText(failure) || 'Falha desconhecida'}`);
    } finally {
      setBusy(false);
    }
  };

  return (
    <form onSubmit={(e) => void submit(e)} className="space-y-4">
      <div className="space-y-1.5">
        <label htmlFor="vault-name" className="text-xs font-semibold text-fg-muted">
          Nome do Cofre
        </label>
        <input id="vault-name" type="text" value={name} placeholder="Ex: Meu Cofre" onChange={(e) => setName(e.target.value)} className="input-field" />
      </div>
      <div className="space-y-1.5">
        <label htmlFor="master-password" className="text-xs font-semibold text-fg-muted">
          Crie sua Senha Mestra *
        </label>
        <PasswordInput
          id="master-password"
          value={password}
          placeholder="Escolha uma senha forte"
          onChange={setPassword}
          shown={shown}
          onToggleShown={() => setShown((s) => !s)}
        />
      </div>
      <div className="space-y-1.5">
        <label htmlFor="master-confirmation" className="text-xs font-semibold text-fg-muted">
          Confirme a Senha Mestra *
        </label>
        <PasswordInput id="master-confirmation" value={confirmation} placeholder="Repita a senha" onChange={setConfirmation} shown={false} />
      </div>
      <p className="flex gap-2 rounded-xl border border-accent/20 bg-accent/10 px-4 py-3 text-xs text-accent-text">
        <Sparkles size={16} className="shrink-0" />
        <span>
          <strong>Arquitetura Zero-Knowledge:</strong> A sua senha mestra nunca sai deste computador. Guarde-a com carinho!
        </span>
      </p>
      <FormError message={error} />
      <button type="submit" disabled={busy} className="btn-primary flex w-full items-center justify-center gap-2 py-3 text-sm">
        {busy ? 'Criando Escudo Criptográfico...' : 'Criar Cofre'}
        {!busy && <ArrowRight size={16} />}
      </button>
    </form>
  );
}
