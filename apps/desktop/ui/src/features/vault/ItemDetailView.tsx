import { Pencil, Trash2 } from 'lucide-react';
import { useState } from 'react';
import ModalFrame from '../../ui/ModalFrame';
import { categoryLook, folderSubtitle } from './look';
import { COPIED_TEXTS, type CopiedField, type DetailControls } from './detail-context';
import DetailField from './DetailField';
import PayloadDetail from './PayloadDetail';
import { payloadOf } from './select';
import type { VaultItem } from './types';
import { useCopiedMark } from './useCopiedMark';
import type { GetTotpToken } from './useTotpCode';

type Props = {
  item: VaultItem;
  onClose: () => void;
  onEdit: () => void;
  onDelete: () => void;
  /** Copies `text`, announcing `announcement`. */
  onCopy: (text: string, announcement: string) => void;
  getTotpToken: GetTotpToken;
  openExternalUrl: (url: string) => void;
};

export default function ItemDetailView({ item, onClose, onEdit, onDelete, onCopy, getTotpToken, openExternalUrl }: Props) {
  const [revealed, setRevealed] = useState(false);
  const [copied, markCopied] = useCopiedMark<CopiedField>();
  const { icon, accent } = categoryLook(item.category);
  const controls: DetailControls = {
    copied,
    copy: (field, value) => {
      onCopy(value, COPIED_TEXTS[field]);
      markCopied(field);
    },
    revealed,
    toggleReveal: () => setRevealed((was) => !was),
  };

  return (
    <ModalFrame
      icon={icon}
      iconTileClassName={`border border-accent/30 bg-accent/10 ${accent}`}
      title={item.title}
      subtitle={folderSubtitle(item.folder)}
      onClose={onClose}
      limitHeight
      actions={
        <>
          <button
            type="button"
            title="Editar item"
            aria-label="Editar item"
            onClick={() => onEdit()}
            className="rounded-xl p-1.5 text-fg-muted hover:bg-surface-raised hover:text-fg-strong"
          >
            <Pencil size={18} aria-hidden />
          </button>
          <button
            type="button"
            title="Excluir item"
            aria-label="Excluir item"
            onClick={() => onDelete()}
            className="rounded-xl p-1.5 text-danger hover:bg-danger-fill/10"
          >
            <Trash2 size={18} aria-hidden />
          </button>
        </>
      }
    >
      <div className="space-y-3">
        <PayloadDetail
          payload={payloadOf(item)}
          controls={controls}
          getTotpToken={getTotpToken}
          openExternalUrl={openExternalUrl}
        />
        {item.notes != null && item.notes !== '' && (
          <DetailField label="Notas / Dicas" className="bg-surface-raised/20">
            <p className="whitespace-pre-wrap break-words text-xs text-fg-muted">{item.notes}</p>
          </DetailField>
        )}
      </div>
    </ModalFrame>
  );
}
