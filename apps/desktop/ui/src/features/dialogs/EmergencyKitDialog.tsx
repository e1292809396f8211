import { Eye, EyeOff, FileText, KeyRound, Printer, ShieldAlert } from 'lucide-react';
import { useState } from 'react';
import type { Vault } from '../../api/types';
import { counted } from '../../lib/counted';
import ModalFrame from '../../ui/ModalFrame';

type Props = {
  vault: Vault;
  onClose: () => void;
  /** Today, for the sheet's date. */
  now?: () => Date;
};

export const HANDWRITING_LINE = '[ ________________________________________________ ] (Escreva a lápis ou caneta aqui)';

/** "05 de março de 2026": two-digit day, the month's name, four-digit year. */
export const longDate = (date: Date) =>
  new Intl.DateTimeFormat('pt-BR', { day: '2-digit', month: 'long', year: 'numeric' }).format(date);

const today = () => new Date();

/**
 * A one-page recovery sheet for the family, printed through the web view's print dialog. The print
 * style sheet puts only `#emergency-kit-sheet` on paper; the controls inside it are marked print:hidden.
 */
export default function EmergencyKitDialog({ vault, onClose, now = today }: Props) {
  const [typing, setTyping] = useState(false);
  // Lives only in this dialog's state: never stored, sent or logged.
  const [masterPassword, setMasterPassword] = useState('');
  const [date] = useState(() => longDate(now()));

  const toggleTyping = () => {
    if (typing) setMasterPassword('');
    setTyping(!typing);
  };

  return (
    <ModalFrame
      icon={FileText}
      iconTileClassName="bg-caution-fill/10 text-caution"
      title="Kit de Emergência"
      subtitle="Documento físico de recuperação para seu cofre seguro"
      onClose={onClose}
      width="lg"
      strongBlur
      limitHeight
      footer={
        <div className="flex w-full items-center justify-between gap-3">
          <span className="text-xs text-fg-faint">Dica: Salve como PDF ou imprima em papel físico.</span>
          <div className="flex items-center gap-2">
            <button type="button" onClick={onClose} className="rounded-xl px-4 py-2 text-xs font-semibold text-fg-dim hover:text-fg-strong">
              Fechar
            </button>
            <button type="button" onClick={() => window.print()} className="btn-primary flex items-center gap-2 px-4 py-2 text-xs">
              <Printer size={16} aria-hidden />
              Imprimir Kit (PDF)
            </button>
          </div>
        </div>
      }
    >
      <div
        id="emergency-kit-sheet"
        className="flex flex-col gap-6 rounded-2xl border border-sheet-line bg-sheet p-8 text-sheet-ink shadow-inner [print-color-adjust:exact]"
      >
        <div className="flex items-start justify-between gap-4 border-b-4 border-sheet-rule pb-4">
          <div>
            <p className="text-[10px] font-black tracking-[0.2em] text-sheet-brand uppercase">Tarvek Passwords • Zero-Knowledge</p>
            <h3 className="text-2xl font-extrabold text-sheet-ink-strong">Kit de Emergência do Cofre</h3>
            <p className="text-xs text-sheet-ink-muted">Documento estritamente confidencial — mantenha guardado em local físico seguro.</p>
          </div>
          <div className="shrink-0 text-right">
            <p className="text-[10px] tracking-wider text-sheet-caption uppercase">Data</p>
            <p className="text-sm font-semibold">{date}</p>
          </div>
        </div>

        <div className="flex items-start gap-3 rounded-xl border border-sheet-note-line bg-sheet-note p-4 text-xs text-sheet-note-ink">
          <ShieldAlert size={20} className="shrink-0 text-sheet-note-icon" aria-hidden />
          <p>
            <strong>Instrução Importante:</strong> Se você não estiver disponível ou em caso de emergência, este documento
            permitirá que seus entes queridos tenham acesso às contas de luz, streaming, contas essenciais e senhas da família.
            Nunca tire foto nem envie por WhatsApp.
          </p>
        </div>

        <div className="grid grid-cols-2 gap-4">
          <div className="rounded-xl border border-sheet-line bg-sheet-panel p-4">
            <p className="text-[10px] tracking-wider text-sheet-caption uppercase">Nome do Cofre</p>
            <p className="font-bold break-words">{vault.name}</p>
          </div>
          <div className="rounded-xl border border-sheet-line bg-sheet-panel p-4">
            <p className="text-[10px] tracking-wider text-sheet-caption uppercase">Total de Itens Protegidos</p>
            <p className="font-bold">{counted(vault.items.length, 'item salvo', 'itens salvos')}</p>
          </div>
        </div>

        <div className="flex flex-col gap-3 rounded-xl bg-sheet-box p-4 text-fg-strong print:border print:border-sheet-rule print:bg-sheet print:text-sheet-ink-strong">
          <div className="flex items-center justify-between gap-3">
            <span className="flex items-center gap-2 text-xs font-semibold tracking-widest uppercase">
              <KeyRound size={16} className="text-ok print:text-sheet-key" aria-hidden />
              Senha Mestra da Casa
            </span>
            <button
              type="button"
              onClick={toggleTyping}
              className="flex items-center gap-1 text-xs font-semibold text-ok hover:text-ok-soft print:hidden"
            >
              {typing ? <EyeOff size={14} aria-hidden /> : <Eye size={14} aria-hidden />}
              {typing ? 'Deixar espaço em branco' : 'Digitar para imprimir'}
            </button>
          </div>
          {typing && (
            <input
              type="text"
              aria-label="Senha mestra para o kit"
              autoComplete="off"
              spellCheck={false}
              value={masterPassword}
              onChange={(e) => setMasterPassword(e.target.value)}
              placeholder="Digite a senha mestra para ser impressa neste documento..."
              className="input-field font-mono print:hidden"
            />
          )}
          {/* On paper the box is light, so the family can write the password in it by hand. */}
          <div data-slot="kit-password" className="rounded-lg bg-sheet-box-deep px-4 py-3 print:border-2 print:border-sheet-rule print:bg-sheet print:py-6">
            {masterPassword !== '' ? (
              <span className="font-mono tracking-[0.2em] break-all text-ok print:text-sheet-ink-strong">{masterPassword}</span>
            ) : (
              <span className="text-xs text-sheet-ink-faint italic print:text-sheet-ink-soft">{HANDWRITING_LINE}</span>
            )}
          </div>
        </div>

        <div className="text-sm">
          <h4 className="mb-2 font-bold">Como a família deve usar:</h4>
          <ol className="list-decimal space-y-1 pl-5 text-sheet-ink-soft">
            <li>Abra o Tarvek Passwords no computador ou celular conectado na rede da casa.</li>
            <li>Digite a senha mestra indicada acima para desbloquear todas as senhas e documentos.</li>
            <li>Guarde esta folha junto aos documentos vitais da casa (certidões, contratos, passaportes).</li>
          </ol>
        </div>
      </div>
    </ModalFrame>
  );
}
