import { AlertCircle, ArrowRight, FileText, FileUp } from 'lucide-react';
import { useId, useRef, useState, type ChangeEvent } from 'react';
import type { ImportResult, Vault } from '../../api/types';
import { afterPaint } from '../../lib/after-paint';
import { announce } from '../../lib/announce';
import { errorText } from '../../lib/error-text';
import ModalFrame from '../../ui/ModalFrame';
import { FOLDER_LOOK, FOLDERS } from '../vault/look';

type Props = {
  onClose: () => void;
  onImportSuccess: (count: number, vault: Vault) => void;
  /** Sends the export to the import command (after the page's queued saves have landed). */
  importExport: (content: string, targetFolder: string) => Promise<ImportResult>;
};

export const READING = 'Lendo o arquivo...';
export const NOTHING_FOUND = 'Nenhuma conta foi identificada no arquivo fornecido. Verifique o formato exportado.';
const importFailed = (cause: string) => `Erro ao importar: ${cause || 'Arquivo inválido'}`;

// FileReader decodes UTF-8 by default and follows a byte-order mark at the start of the file.
function readText(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === 'string' ? reader.result : '');
    reader.onerror = () => reject(reader.error);
    reader.readAsText(file);
  });
}

/** Brings the entries of a Kaspersky Password Manager export into the open vault. */
export default function ImportDialog({ onClose, onImportSuccess, importExport }: Props) {
  const [text, setText] = useState('');
  const [fileName, setFileName] = useState('');
  const [folder, setFolder] = useState<string>('Family');
  const [importing, setImporting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // While a chosen file is read and handed to the text area; only the last choice lands.
  const [reading, setReading] = useState(false);
  const choices = useRef(0);
  const folderId = useId();
  const fileId = useId();
  const textId = useId();

  const chooseFile = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Choosing the same file again must fire another change.
    event.target.value = '';
    if (!file) return;
    choices.current += 1;
    const choice = choices.current;
    setFileName(file.name);
    setReading(true);
    announce(READING);
    const land = (content: string | null) => {
      if (choice !== choices.current) return;
      setReading(false);
      if (content !== null) {
        setText(content);
        return;
      }
      // The text area keeps what it held, under no file's name.
      setFileName('');
      setError(importFailed(''));
    };
    // A large export takes the web view a second or more to lay out in the text area: the name and the
    // reading line are drawn first.
    readText(file).then(
      (content) => afterPaint(() => land(content)),
      () => land(null),
    );
  };

  const startImport = async () => {
    setImporting(true);
    setError(null);
    try {
      const result = await importExport(text, folder);
      // A result that lands after the dialog closed still reaches the shell; only its messages are lost.
      if (result.count > 0) onImportSuccess(result.count, result.vault);
      else setError(NOTHING_FOUND);
    } catch (failure) {
      setError(importFailed(errorText(failure)));
    } finally {
      setImporting(false);
    }
  };

  // A test that stops at the first letter, not a trimmed copy of a large export at every redraw.
  const disabled = importing || reading || !/\S/.test(text);

  return (
    <ModalFrame
      icon={FileUp}
      iconTileClassName="bg-import-fill/10 text-import"
      title="Migrar do Kaspersky"
      subtitle="Traga todas as suas senhas do Kaspersky Password Manager"
      onClose={onClose}
      footer={
        <>
          <button type="button" onClick={onClose} className="rounded-xl px-4 py-2 text-xs font-semibold text-fg-muted hover:text-fg-strong">
            Cancelar
          </button>
          <button
            type="button"
            disabled={disabled}
            onClick={() => void startImport()}
            className="btn-primary flex items-center gap-2 px-4 py-2 text-xs disabled:cursor-not-allowed disabled:opacity-50"
          >
            {importing ? 'Importando...' : 'Iniciar Importação'}
            <ArrowRight size={16} aria-hidden />
          </button>
        </>
      }
    >
      <div className="flex flex-col gap-4 text-sm">
        <div className="rounded-2xl border border-line-strong bg-surface-raised/50 p-4 text-xs text-fg-muted">
          <h3 className="mb-2 font-bold text-fg-strong">Como exportar do Kaspersky:</h3>
          <ol className="list-decimal space-y-1 pl-5">
            <li>Abra o Kaspersky Password Manager no seu computador</li>
            <li>
              Acesse <strong>Configurações &gt; Importar/Exportar</strong>
            </li>
            <li>
              Clique em <strong>Exportar para arquivo de texto (.txt ou .csv)</strong>
            </li>
            <li>Selecione o arquivo gerado abaixo</li>
          </ol>
        </div>

        <div>
          <label htmlFor={folderId} className="mb-1 block text-[11px] font-semibold tracking-wider text-fg-muted uppercase">
            Importar para qual pasta?
          </label>
          <select id={folderId} value={folder} onChange={(e) => setFolder(e.target.value)} className="input-field">
            {FOLDERS.map((value) => (
              <option key={value} value={value}>
                {FOLDER_LOOK[value].names.choice}
              </option>
            ))}
          </select>
        </div>

        <div>
          <span className="mb-1 block text-xs font-semibold text-fg-soft">Arquivo Exportado (.csv ou .txt)</span>
          {/* Before its drop zone, so that the zone shows the keyboard focus of this hidden input. */}
          <input id={fileId} type="file" accept=".csv,.txt" onChange={chooseFile} className="peer sr-only" aria-label="Arquivo Exportado (.csv ou .txt)" />
          <label
            htmlFor={fileId}
            className="flex cursor-pointer flex-col items-center gap-2 rounded-2xl border-2 border-dashed border-line-strong p-6 text-center hover:border-ok-fill peer-focus-visible:border-ok-fill peer-focus-visible:outline-2 peer-focus-visible:outline-offset-2 peer-focus-visible:outline-accent"
          >
            <FileText size={28} className="text-import" aria-hidden />
            <span className="font-semibold text-fg-strong">{fileName || 'Clique para selecionar o arquivo exportado'}</span>
            <span className="text-xs text-fg-faint">{reading ? READING : 'Suporta formatos oficiais do Kaspersky Password Manager'}</span>
          </label>
        </div>

        <div>
          <label htmlFor={textId} className="mb-1 block text-xs font-semibold text-fg-soft">
            Ou cole o texto exportado diretamente:
          </label>
          <textarea
            id={textId}
            rows={3}
            value={text}
            onChange={(e) => setText(e.target.value)}
            placeholder="Cole aqui o conteúdo do arquivo se preferir..."
            className="input-field font-mono"
          />
        </div>

        {error !== null && (
          <div role="alert" className="flex items-start gap-2 rounded-xl border border-alert-fill/30 bg-alert-fill/10 p-3 text-xs text-danger">
            <AlertCircle size={16} className="shrink-0" aria-hidden />
            <span>{error}</span>
          </div>
        )}
      </div>
    </ModalFrame>
  );
}
