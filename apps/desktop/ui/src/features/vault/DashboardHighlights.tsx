import { ChevronRight, Clock, Fingerprint, Smartphone } from 'lucide-react';
import type { DialogName } from '../../app/shell-types';
import { counted } from '../../lib/counted';
import Glow from '../../ui/Glow';

type Props = {
  itemCount: number;
  totpCount: number;
  passkeyCount: number;
  healthIssueCount: number;
  hasPairedDevice: boolean;
  onOpenDialog: (name: DialogName) => void;
  onNavigateSpecial: (view: 'AUTHENTICATOR' | 'PASSKEYS') => void;
};

/** The dashboard's first row: the vault summary and the authenticator and passkeys cards. */
export default function DashboardHighlights({
  itemCount,
  totpCount,
  passkeyCount,
  healthIssueCount,
  hasPairedDevice,
  onOpenDialog,
  onNavigateSpecial,
}: Props) {
  return (
    <div className="grid grid-cols-1 gap-4 @lg:grid-cols-2 @5xl:grid-cols-4">
      <section className="relative overflow-hidden rounded-2xl border border-line bg-gradient-to-br from-hero-from to-hero-to p-6 @lg:col-span-2">
        <Glow shape="disc-12rem" className="-top-64 -right-64 size-144" color="var(--color-brand-deep)" percent={20} />
        <Glow shape="disc-12rem" className="-bottom-64 -left-64 size-144" color="var(--color-live-fill)" percent={10} />
        <div className="relative flex items-center justify-between">
          <span className="rounded-full bg-brand-fill/15 px-2.5 py-0.5 text-[11px] font-semibold text-brand-soft">
            {counted(itemCount, 'item protegido', 'itens protegidos')}
          </span>
          <span className="flex items-center gap-1.5 font-mono text-[11px] text-live-soft">
            <span className="h-1.5 w-1.5 animate-pulse rounded-full bg-live" aria-hidden />
            AES-256 + Argon2id
          </span>
        </div>
        <h2 className="relative mt-4 text-xl font-extrabold text-fg-strong">Cofre Seguro & Soberano</h2>
        <p className="relative mt-2 text-sm text-fg-muted">
          Suas chaves mestras e senhas nunca saem desta máquina descriptografadas. Sincronização ponta a ponta
          doméstica sem custos de VPS ou servidores terceiros.
        </p>
        <div className="relative mt-5 flex items-center justify-between border-t border-line pt-4 text-xs">
          {hasPairedDevice ? (
            <span className="flex items-center gap-2 text-ok-soft">
              <span className="h-2 w-2 rounded-full bg-ok" aria-hidden />
              Celular Pareado (Wi-Fi)
            </span>
          ) : (
            <span className="flex items-center gap-2 text-fg-muted">
              <span className="h-2 w-2 rounded-full bg-idle" aria-hidden />
              Desbloqueio Biométrico Disponível
            </span>
          )}
          <button
            type="button"
            onClick={() => onOpenDialog('health')}
            className="flex items-center gap-1 font-semibold text-brand-soft hover:text-brand-pale"
          >
            Diagnóstico: {healthIssueCount === 0 ? '100% Seguro' : counted(healthIssueCount, 'alerta', 'alertas')}
            <ChevronRight size={14} aria-hidden />
          </button>
        </div>
      </section>

      <button
        type="button"
        onClick={() => onNavigateSpecial('AUTHENTICATOR')}
        className="flex flex-col rounded-2xl border border-live-fill/40 bg-surface/60 p-5 text-left hover:bg-live-fill/5"
      >
        <span className="flex h-10 w-10 items-center justify-center rounded-xl bg-live-fill/15 text-live">
          <Smartphone size={20} aria-hidden />
        </span>
        <span className="mt-3 text-[10px] font-bold uppercase tracking-widest text-live">2FA ao Vivo</span>
        <span className="text-lg font-bold text-fg-strong">Autenticador</span>
        <span className="mt-1 flex-1 text-xs text-fg-muted">
          {counted(totpCount, 'conta', 'contas')} com códigos temporários de 30 segundos RFC 6238.
        </span>
        <span className="mt-3 flex items-center justify-between rounded-xl bg-live-fill/10 px-3 py-2 text-[11px] text-live-soft">
          Tokens Ativos
          <span className="flex items-center gap-1 font-mono">
            <Clock size={12} className="animate-spin" aria-hidden />
            30s
          </span>
        </span>
      </button>

      <button
        type="button"
        onClick={() => onNavigateSpecial('PASSKEYS')}
        className="flex flex-col rounded-2xl border border-brand-fill/40 bg-surface/60 p-5 text-left hover:bg-brand-fill/5"
      >
        <span className="flex h-10 w-10 items-center justify-center rounded-xl bg-brand-fill/15 text-brand">
          <Fingerprint size={20} aria-hidden />
        </span>
        <span className="mt-3 text-[10px] font-bold uppercase tracking-widest text-brand">Autenticador do Sistema</span>
        <span className="text-lg font-bold text-fg-strong">Chaves de Acesso</span>
        <span className="mt-1 flex-1 text-xs text-fg-muted">
          {counted(passkeyCount, 'credencial FIDO2 registrada', 'credenciais FIDO2 registradas')} no seu inventário.
        </span>
        <span className="mt-3 flex items-center justify-between rounded-xl bg-brand-fill/10 px-3 py-2 text-[11px] text-brand-soft">
          Sem Senha
          <span className="font-mono">FIDO2</span>
        </span>
      </button>
    </div>
  );
}
