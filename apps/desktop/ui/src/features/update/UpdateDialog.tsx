import { ArrowRight, CircleCheck, CircleExclamationPoint, CloudDownload, ExternalLink, RefreshCw, ShieldCheck, Sparkles, Zap } from 'lucide-react';
import type { UpdateInfo } from '../../api/types';
import { downloadsPageUrl, pageSettings } from '../../api/settings';
import { useVaultApi } from '../../api/VaultApiProvider';
import Glow from '../../ui/Glow';
import ModalFrame from '../../ui/ModalFrame';
import Pill from '../vault/Pill';
import { useUpdateFlow, type UpdatePhase } from './useUpdateFlow';

type Props = {
  onClose: () => void;
  /** The silent start-up check's answer, or null when it failed or has not answered yet. */
  initialInfo: UpdateInfo | null;
};

const NEWS = [
  'Atualização de segurança dos motores de criptografia e wipe_key',
  'Aprimoramentos de sincronização e conectividade com celular',
  'Otimização de desempenho na busca instantânea e preenchimento',
];

const slateButton =
  'flex items-center justify-center gap-2 rounded-xl border border-line-strong bg-surface-raised px-4 py-2.5 text-sm font-semibold text-fg-soft hover:border-line-hover hover:text-fg-strong';
const emeraldButton =
  'flex items-center justify-center gap-2 rounded-xl bg-accent px-4 py-2.5 text-sm font-bold text-on-accent hover:bg-accent-hover';

/** Whether a newer version exists, and its installation (which ends and restarts the program). */
export default function UpdateDialog({ onClose, initialInfo }: Props) {
  const api = useVaultApi();
  const { phase, info, errorMessage, check, install } = useUpdateFlow(api, initialInfo);
  const spinning = phase === 'checking' || phase === 'downloading';
  const openDownloads = () => void api.openExternalUrl(downloadsPageUrl(pageSettings));

  return (
    <ModalFrame
      title="Atualização do Sistema"
      subtitle="Mantenha seu cofre familiar sempre protegido e moderno"
      strongBlur
      onClose={onClose}
      closeDisabled={phase === 'downloading'}
      iconSlot={
        <div className="flex size-12 shrink-0 items-center justify-center rounded-2xl bg-gradient-to-br from-tile-from to-tile-to text-fg-strong">
          <RefreshCw size={22} className={spinning ? 'animate-spin' : ''} data-spinning={spinning} />
        </div>
      }
      titleBadge={<Pill tone="ok">Tarvek Passwords</Pill>}
      footer={
        <div className="-m-4 flex w-full items-center justify-between gap-4 bg-page/60 p-4 text-xs text-fg-muted">
          <span className="flex items-center gap-1.5">
            <ShieldCheck size={14} className="text-accent-text" />
            Downloads assinados criptograficamente pela Tarvek
          </span>
          {info?.release_date && <span>Lançamento: {info.release_date}</span>}
        </div>
      }
    >
      <div className="relative text-fg-soft" data-phase={phase}>
        {/* Clipped where the body's scrolling area ends, as the blur was, and kept out of its scrolling. */}
        <div aria-hidden className="pointer-events-none absolute -inset-6 overflow-clip">
          <Glow shape="ellipse-12x8rem" className="-top-58 left-1/2 h-128 w-144 -translate-x-1/2" color="var(--color-accent)" percent={20} />
        </div>
        <div className="relative">
          <PhaseBody phase={phase} info={info} errorMessage={errorMessage} onCheck={check} onInstall={install} onClose={onClose} onOpenDownloads={openDownloads} />
        </div>
      </div>
    </ModalFrame>
  );
}

type BodyProps = {
  phase: UpdatePhase;
  info: UpdateInfo | null;
  errorMessage: string | null;
  onCheck: () => void;
  onInstall: () => void;
  onClose: () => void;
  onOpenDownloads: () => void;
};

function PhaseBody({ phase, info, errorMessage, onCheck, onInstall, onClose, onOpenDownloads }: BodyProps) {
  if (phase === 'checking') {
    return (
      <div role="status" className="flex flex-col items-center py-6 text-center">
        <div className="mb-4 flex size-14 items-center justify-center rounded-2xl bg-surface-raised">
          <RefreshCw size={26} className="animate-spin text-accent-text" />
        </div>
        <p className="font-bold text-fg-strong">Consultando a nuvem Tarvek...</p>
        <p className="mt-1 text-sm text-fg-muted">Verificando se há novas versões disponíveis para o seu cofre.</p>
      </div>
    );
  }
  if (phase === 'downloading') {
    return (
      <div className="flex flex-col items-center py-4 text-center">
        <div className="relative mb-4 flex size-14 items-center justify-center rounded-2xl bg-accent/10">
          <CloudDownload size={26} className="animate-pulse text-accent-text" />
          <span className="absolute -top-1.5 -right-1.5 flex size-5 items-center justify-center rounded-full bg-accent text-on-accent">
            <Zap size={11} />
          </span>
        </div>
        <p className="font-bold text-fg-strong">Baixando e preparando atualização...</p>
        <p className="mt-1 text-sm text-fg-muted">
          O download está em andamento. Em seguida, o aplicativo será fechado e reiniciado automaticamente com a versão mais recente.
        </p>
        <div role="progressbar" aria-label="Baixando atualização" className="mt-5 h-2 w-full animate-pulse rounded-full bg-gradient-to-r from-tile-from to-tile-to" />
      </div>
    );
  }
  if (phase === 'error') {
    return (
      <div>
        <div role="alert" className="flex gap-3 rounded-2xl border border-alert-fill/30 bg-alert-fill/10 p-4">
          <CircleExclamationPoint size={22} className="shrink-0 text-danger" />
          <div>
            <p className="font-bold text-fg-strong">Falha na verificação de atualização</p>
            <p className="mt-1 text-sm break-words text-fg-muted">{errorMessage}</p>
          </div>
        </div>
        <div className="mt-5 flex justify-end gap-2">
          <button type="button" onClick={onOpenDownloads} className={slateButton}>
            <ExternalLink size={16} />
            Abrir Central de Downloads
          </button>
          <button type="button" onClick={onCheck} className={emeraldButton}>
            <RefreshCw size={16} />
            Tentar Novamente
          </button>
        </div>
      </div>
    );
  }
  if (!info) return null;
  if (phase === 'up-to-date') return <UpToDate info={info} onCheck={onCheck} onClose={onClose} />;
  return <Available info={info} onInstall={onInstall} onOpenDownloads={onOpenDownloads} />;
}

function UpToDate({ info, onCheck, onClose }: { info: UpdateInfo; onCheck: () => void; onClose: () => void }) {
  return (
    <div>
      <div className="flex gap-3 rounded-2xl border border-ok-fill/30 bg-ok-fill/10 p-4">
        <CircleCheck size={22} className="shrink-0 text-accent-text" />
        <div>
          <p className="font-bold text-fg-strong">Seu sistema está 100% atualizado!</p>
          <p className="mt-1 text-sm text-fg-muted">
            Você já está utilizando a versão mais recente e segura do <strong>Tarvek Passwords</strong>. Seus dados e chaves
            criptográficas estão sob a mais alta proteção.
          </p>
        </div>
      </div>
      <div className="mt-4 grid grid-cols-2 gap-3">
        <div className="rounded-xl border border-line bg-surface-raised/50 p-3">
          <p className="text-xs text-fg-muted">Versão Instalada</p>
          <p className="font-mono font-bold text-fg-strong">v{info.current_version}</p>
        </div>
        <div className="rounded-xl border border-line bg-surface-raised/50 p-3">
          <p className="text-xs text-fg-muted">Status de Proteção</p>
          <p className="flex items-center gap-1 font-semibold text-accent-text">
            <ShieldCheck size={14} /> Ativo &amp; Seguro
          </p>
        </div>
      </div>
      <div className="mt-5 flex justify-end gap-2">
        <button type="button" onClick={onCheck} className={slateButton}>
          <RefreshCw size={16} />
          Verificar Novamente
        </button>
        <button type="button" onClick={onClose} className={emeraldButton}>
          Concluído
        </button>
      </div>
    </div>
  );
}

function Available({ info, onInstall, onOpenDownloads }: { info: UpdateInfo; onInstall: () => void; onOpenDownloads: () => void }) {
  return (
    <div>
      <div className="rounded-2xl border border-ok-fill/30 bg-gradient-to-br from-ok-fill/15 to-ok-fade/5 p-4">
        <div className="flex items-center justify-between gap-2">
          <p className="flex items-center gap-2 font-bold text-fg-strong">
            <Sparkles size={18} className="text-accent-text" />
            Nova versão encontrada!
          </p>
          <Pill tone="ok">Disponível</Pill>
        </div>
        <p className="mt-1 text-sm text-fg-muted">Uma atualização importante está pronta para ser instalada no seu computador.</p>
      </div>
      {info.install_blocked && (
        <div role="note" className="mt-3 flex gap-3 rounded-2xl border border-caution-fill/30 bg-caution-fill/10 p-3 text-sm">
          <CircleExclamationPoint size={18} className="shrink-0 text-caution" />
          <p className="break-words text-fg-soft">{info.install_blocked}</p>
        </div>
      )}
      <div className="mt-4 flex items-center justify-between rounded-xl border border-line bg-surface-raised/50 p-3">
        <div>
          <p className="text-xs text-fg-muted">Sua Versão</p>
          <p className="font-mono text-fg-muted">v{info.current_version}</p>
        </div>
        <span className="rounded-full bg-accent/15 px-3 py-1 text-accent-text">
          <ArrowRight size={16} />
        </span>
        <div className="text-right">
          <p className="text-xs text-fg-muted">Nova Versão</p>
          <p className="font-mono font-bold text-accent-text">v{info.latest_version}</p>
        </div>
      </div>
      <p className="mt-4 text-xs font-bold tracking-wide text-fg-muted uppercase">O que há de novo nesta versão:</p>
      <ul className="mt-2 space-y-1.5 text-sm">
        {NEWS.map((line) => (
          <li key={line} className="flex items-start gap-2">
            <span className="mt-1.5 size-1.5 shrink-0 rounded-full bg-accent" />
            {line}
          </li>
        ))}
      </ul>
      <div className="mt-5 flex flex-col gap-2 sm:flex-row">
        <button
          type="button"
          onClick={onInstall}
          className="flex flex-1 items-center justify-center gap-2 rounded-xl bg-gradient-to-r from-tile-from to-tile-to px-4 py-2.5 text-sm font-bold text-fg-strong hover:brightness-110"
        >
          <CloudDownload size={16} />
          Atualizar e Reiniciar Agora
        </button>
        <button type="button" onClick={onOpenDownloads} title="Abrir página oficial de downloads no navegador" className={slateButton}>
          <ExternalLink size={16} />
          Site de Downloads
        </button>
      </div>
    </div>
  );
}
