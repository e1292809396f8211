import { Check, CheckCircle2, Copy, Puzzle } from 'lucide-react';
import { copyToClipboard } from '../../lib/clipboard';
import ModalFrame from '../../ui/ModalFrame';
import { useCopiedMark } from '../vault/useCopiedMark';

type Props = { onClose: () => void };

export const EXTENSION_FOLDER = 'apps/extension/dist';

const Chip = ({ children }: { children: string }) => (
  <code className="rounded-md bg-field px-1.5 py-0.5 font-mono text-[11px] text-info">{children}</code>
);

/** How to load the browser extension, and where it reaches the program. */
export default function ExtensionGuideDialog({ onClose }: Props) {
  const [copied, markCopied] = useCopiedMark();
  const copy = () => {
    copyToClipboard(EXTENSION_FOLDER, 'Caminho copiado');
    markCopied('folder');
  };

  return (
    <ModalFrame
      icon={Puzzle}
      iconTileClassName="bg-info-fill/10 text-info"
      title="Extensão do Navegador"
      subtitle="Preenchimento automático em sites sem digitar senhas"
      onClose={onClose}
      footer={
        <button type="button" onClick={onClose} className="rounded-xl bg-info-fill px-4 py-2 text-xs font-bold text-on-accent hover:bg-info">
          Entendido
        </button>
      }
    >
      <div className="flex flex-col gap-4 text-xs text-fg-muted">
        <div className="rounded-2xl border border-line-strong bg-surface-raised/50 p-4">
          <h3 className="mb-2 text-[11px] font-bold tracking-wider text-fg-soft uppercase">Como instalar no Chrome, Edge ou Brave:</h3>
          <ol className="list-decimal space-y-2 pl-5">
            <li>
              Abra seu navegador e acesse a página de extensões: <Chip>chrome://extensions</Chip> ou <Chip>edge://extensions</Chip>
            </li>
            <li>
              Ative a chave <strong className="text-fg-strong">"Modo do desenvolvedor"</strong> no canto superior direito.
            </li>
            <li>
              Clique no botão <strong className="text-fg-strong">"Carregar sem compactação"</strong>.
            </li>
            <li>Selecione a pasta compilada da extensão no projeto Tarvek Passwords.</li>
          </ol>
        </div>

        <div>
          <p className="mb-1">Caminho da pasta da extensão:</p>
          <div className="flex items-center gap-2 rounded-xl border border-line-strong bg-field p-2 pl-3">
            <span className="min-w-0 flex-1 truncate font-mono text-fg-strong">{EXTENSION_FOLDER}</span>
            <button
              type="button"
              onClick={copy}
              className="flex shrink-0 items-center gap-1 rounded-lg bg-surface-raised px-2 py-1 font-semibold text-fg-soft hover:text-fg-strong"
            >
              {copied ? <Check size={14} className="text-ok" aria-hidden /> : <Copy size={14} aria-hidden />}
              {copied ? 'Copiado!' : 'Copiar'}
            </button>
          </div>
        </div>

        <div className="flex items-start gap-3 rounded-2xl border border-ok-fill/30 bg-ok-fill/10 p-4">
          <CheckCircle2 size={18} className="shrink-0 text-ok" aria-hidden />
          <div>
            <p className="font-bold text-fg-strong">Comunicação Local Segura (Zero Nuvem)</p>
            <p>
              A extensão se comunica diretamente com o aplicativo desktop em{' '}
              <span className="font-mono text-fg-strong">127.0.0.1:48520</span>. Suas senhas nunca passam por servidores externos.
            </p>
          </div>
        </div>
      </div>
    </ModalFrame>
  );
}
