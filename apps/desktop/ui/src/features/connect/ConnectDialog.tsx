import { Check, CircleCheck, Copy, RefreshCw, ShieldAlert, Smartphone, Sparkles, Trash2 } from 'lucide-react';
import type { ConnectSession, Vault } from '../../api/types';
import { useVaultApi } from '../../api/VaultApiProvider';
import { copyToClipboard } from '../../lib/clipboard';
import ModalFrame from '../../ui/ModalFrame';
import { useCopiedMark } from '../vault/useCopiedMark';
import QrCode from './QrCode';
import { useConnectSession, type ConnectControls, type ConnectMode } from './useConnectSession';

type Props = {
  mode: ConnectMode;
  onClose: () => void;
  /** Once per success; in mode "unlock" with the vault the phone opened, when the status carried one. */
  onSuccess: (vault?: Vault) => void;
  /** The paired phone was removed here. */
  onUnpaired?: () => void;
};

const TEXTS = {
  pair: {
    title: 'Parear Celular',
    subtitle: 'Vincule seu smartphone ao cofre',
    successHeading: 'Celular Pareado com Sucesso!',
    successText: 'Seu smartphone agora é a chave de desbloqueio deste computador.',
  },
  unlock: {
    title: 'Desbloqueio com Celular',
    subtitle: 'Biometria via celular pareado',
    successHeading: 'Biometria Confirmada!',
    successText: 'Seu cofre foi descriptografado e liberado com sucesso.',
  },
} as const;

const noop = () => undefined;

/** The desktop side of Tarvek Connect: a phone link as a QR code, polled until the phone answers. */
export default function ConnectDialog({ mode, onClose, onSuccess, onUnpaired = noop }: Props) {
  const api = useVaultApi();
  const connect = useConnectSession({ api, mode, onSuccess, onUnpaired });
  const texts = TEXTS[mode];

  const { phase } = connect;
  let body;
  if (phase.kind === 'starting') {
    body = (
      <div className="flex flex-col items-center gap-4 py-10">
        <RefreshCw size={36} className="animate-spin text-accent" aria-hidden />
        <p className="text-sm text-fg-muted">Criando sessão segura na rede local...</p>
      </div>
    );
  } else if (phase.kind === 'noPhone') {
    body = <NoPhoneView onClose={onClose} />;
  } else if (phase.kind === 'succeeded') {
    body = (
      <div className="flex flex-col items-center gap-4 py-6">
        <div className="flex size-24 animate-pulse items-center justify-center rounded-full border-4 border-accent/40 bg-accent/10">
          <CircleCheck size={48} className="text-accent" aria-hidden />
        </div>
        <h3 className="text-xl font-bold text-fg-strong">{texts.successHeading}</h3>
        <p className="text-sm text-fg-muted">{texts.successText}</p>
      </div>
    );
  } else if (phase.kind === 'expired') {
    body = (
      <div className="flex flex-col items-center gap-4 py-6">
        <div className="flex size-16 items-center justify-center rounded-2xl bg-warning/10 text-warning">
          <RefreshCw size={32} aria-hidden />
        </div>
        <h3 className="text-lg font-bold text-fg-strong">QR Code Expirado</h3>
        <p className="text-sm text-fg-muted">Por segurança, os códigos de autorização expiram em 60 segundos.</p>
        <button type="button" onClick={connect.start} className="btn-primary flex items-center gap-2 px-5 py-2.5 text-sm">
          <RefreshCw size={16} aria-hidden />
          Gerar Novo QR Code
        </button>
      </div>
    );
  } else if (phase.kind === 'failed') {
    body = (
      <div role="alert" className="flex flex-col items-center gap-4 py-6">
        <div className="flex size-16 items-center justify-center rounded-2xl bg-danger/10 text-danger">
          <ShieldAlert size={32} aria-hidden />
        </div>
        <h3 className="text-lg font-bold text-fg-strong">Sessão Não Criada</h3>
        <p className="text-sm text-fg-muted">
          {phase.error
            ? `Não foi possível iniciar o Tarvek Connect: ${phase.error}`
            : 'Não foi possível iniciar o Tarvek Connect.'}
        </p>
        <button type="button" onClick={connect.start} className="btn-primary flex items-center gap-2 px-5 py-2.5 text-sm">
          <RefreshCw size={16} aria-hidden />
          Tentar Novamente
        </button>
      </div>
    );
  } else {
    body = <QrView mode={mode} session={phase.session} secondsLeft={phase.secondsLeft} connect={connect} />;
  }

  return (
    <ModalFrame
      icon={Smartphone}
      iconTileClassName="bg-accent/15 text-accent-text shadow-lg shadow-accent/20"
      title={texts.title}
      titleBadge={
        <span className="rounded-full bg-accent/15 px-2 py-0.5 text-[10px] font-extrabold tracking-wider text-accent-text uppercase">
          Mágico
        </span>
      }
      subtitle={texts.subtitle}
      onClose={onClose}
      width="sm"
      strongBlur
    >
      <div className="text-center">{body}</div>
    </ModalFrame>
  );
}

function NoPhoneView({ onClose }: { onClose: () => void }) {
  return (
    <div className="flex flex-col items-center gap-4">
      <div className="flex size-16 items-center justify-center rounded-2xl bg-danger/10 text-danger">
        <ShieldAlert size={32} aria-hidden />
      </div>
      <h3 className="text-lg font-bold text-fg-strong">Nenhum Celular Pareado</h3>
      <p className="text-sm text-fg-muted">
        Por segurança Zero-Knowledge, apenas celulares cadastrados previamente pelo dono com o cofre aberto podem autorizar o acesso.
      </p>
      <div className="w-full rounded-xl border border-line bg-surface-raised/60 p-4 text-left text-xs text-fg-soft">
        <p>
          💡 <strong>Como vincular seu celular:</strong>
        </p>
        <ol className="mt-2 list-decimal space-y-1 pl-5">
          <li>
            Desbloqueie o cofre usando sua <strong>Senha Mestra</strong>.
          </li>
          <li>
            Clique em <strong>Tarvek Connect</strong> no menu lateral.
          </li>
          <li>Escaneie o QR Code com o seu smartphone.</li>
        </ol>
      </div>
      <button type="button" onClick={onClose} className="btn-secondary w-full py-3 text-sm font-bold">
        Voltar e Digitar Senha Mestra
      </button>
    </div>
  );
}

type QrProps = { mode: ConnectMode; session: ConnectSession; secondsLeft: number; connect: ConnectControls };

function QrView({ mode, session, secondsLeft, connect }: QrProps) {
  const [copied, markCopied] = useCopiedMark();
  const { paired } = connect;
  const content = session.mobile_url ? session.mobile_url : null;
  const hint =
    mode === 'pair'
      ? 'Aponte a câmera do seu celular para vincular este aparelho como chave exclusiva do cofre.'
      : `Aponte a câmera do celular pareado (${paired?.device_name || 'Celular do Dono'}). Ao confirmar com biometria, o PC abrirá instantaneamente.`;

  const copyLink = () => {
    copyToClipboard(session.mobile_url, 'Link copiado');
    markCopied('link');
  };

  return (
    <div className="flex flex-col items-center gap-4">
      {mode === 'pair' && paired && (
        <div className="flex w-full items-center justify-between gap-3 rounded-xl border border-line bg-surface-raised/60 p-3 text-left">
          <div className="min-w-0">
            <p className="text-[11px] text-fg-muted">Aparelho atualmente vinculado:</p>
            <p className="truncate text-sm font-bold text-accent-text">{paired.device_name}</p>
          </div>
          <button
            type="button"
            title="Desvincular este aparelho"
            disabled={connect.unpairing}
            onClick={connect.unpair}
            className="flex shrink-0 items-center gap-1.5 rounded-lg bg-danger/10 px-3 py-1.5 text-xs font-bold text-danger hover:bg-danger/20 disabled:opacity-60"
          >
            <Trash2 size={14} aria-hidden />
            Desvincular
          </button>
        </div>
      )}
      <div className="flex w-full items-start gap-2 rounded-xl border border-accent/20 bg-accent/10 p-3 text-left text-xs text-fg-soft">
        <Sparkles size={16} className="mt-0.5 shrink-0 text-accent-text" aria-hidden />
        <p>{hint}</p>
      </div>
      <div className="rounded-2xl border-4 border-accent bg-accent/10 p-3" data-slot="qr-frame">
        <QrCode content={content} />
        <div className="mt-3 flex items-center justify-between gap-3 text-xs">
          <span className="flex items-center gap-2 text-fg-muted">
            <span className="relative flex size-2">
              <span className="absolute inline-flex size-full animate-ping rounded-full bg-accent opacity-75" />
              <span className="relative inline-flex size-2 rounded-full bg-accent" />
            </span>
            Aguardando leitura...
          </span>
          <span className="rounded-full bg-surface-raised px-2 py-0.5 font-mono text-[11px] text-fg-soft" data-slot="seconds-left">
            {secondsLeft}s
          </span>
        </div>
      </div>
      <button type="button" onClick={copyLink} className="flex items-center gap-2 text-xs font-semibold text-fg-muted hover:text-fg-strong">
        {copied ? <Check size={14} className="text-accent" aria-hidden /> : <Copy size={14} aria-hidden />}
        {copied ? 'Link Copiado!' : 'Copiar link direto para o celular'}
      </button>
      <p className="text-[11px] text-fg-faint">Zero-Knowledge • Celular e PC devem estar na mesma rede Wi-Fi</p>
    </div>
  );
}
