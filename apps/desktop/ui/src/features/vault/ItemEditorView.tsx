import { Save } from 'lucide-react';
import { useState } from 'react';
import ModalFrame from '../../ui/ModalFrame';
import { buildItem, initialForm, isPayloadLocked, isTitleBlank, NEW_ITEM_KINDS, type EditorForm } from './editor-form';
import EditorField from './EditorField';
import EditorKindFields from './EditorKindFields';
import { CATEGORY_LOOK, categoryName, FOLDER_LOOK, FOLDERS } from './look';
import { payloadOf } from './select';
import type { ItemCategory, VaultItem } from './types';

type Props = {
  item: VaultItem | null;
  initialCategory: ItemCategory | null;
  onClose: () => void;
  onSave: (item: VaultItem) => void;
  generatePassword: () => Promise<string>;
  generatePassphrase: () => Promise<string>;
  newId: () => string;
  now: () => Date;
  alert: (message: string) => void;
};

const CAPS_LABEL = 'block text-[11px] font-semibold uppercase tracking-widest text-fg-muted';

export default function ItemEditorView(props: Props) {
  const { item } = props;
  const [form, setForm] = useState<EditorForm>(() => initialForm(item, props.initialCategory));
  const locked = isPayloadLocked(item);
  // A locked payload is shown in its own kind's fields, read-only, when it has any.
  const shownKind = locked && item ? (payloadOf(item)?.kind ?? null) : form.kind;

  const generate = (target: 'login' | 'wifi', how: 'password' | 'passphrase') => {
    const request = how === 'password' ? props.generatePassword : props.generatePassphrase;
    request().then(
      (text) => setForm((f) => ({ ...f, [target]: { ...f[target], password: text } })),
      () => undefined,
    );
  };

  const save = () => {
    if (isTitleBlank(form)) {
      props.alert('Por favor, dê um título para este item.');
      return;
    }
    props.onSave(buildItem(form, item, props.now(), props.newId));
  };

  return (
    <ModalFrame
      title={item ? 'Editar Item' : 'Adicionar ao Cofre'}
      onClose={props.onClose}
      limitHeight
      footer={
        <>
          <button type="button" onClick={() => props.onClose()} className="px-4 py-2 text-sm text-fg-muted hover:text-fg-strong">
            Cancelar
          </button>
          <button type="button" onClick={save} className="btn-primary flex items-center gap-2 px-4 py-2 text-sm">
            <Save size={16} aria-hidden />
            Salvar no Cofre
          </button>
        </>
      }
    >
      <div className="space-y-5">
        {!item && (
          <div className="space-y-2">
            <span className={CAPS_LABEL}>Tipo de Item</span>
            <div className="grid grid-cols-3 gap-2 sm:grid-cols-6" role="group" aria-label="Tipo de Item">
              {NEW_ITEM_KINDS.map((kind) => {
                const Icon = CATEGORY_LOOK[kind].icon;
                const chosen = form.kind === kind;
                return (
                  <button
                    key={kind}
                    type="button"
                    aria-pressed={chosen}
                    onClick={() => setForm((f) => ({ ...f, kind }))}
                    className={`flex flex-col items-center gap-1 rounded-xl border px-2 py-2.5 text-[11px] font-semibold ${
                      chosen
                        ? 'border-accent/50 bg-accent/10 text-accent-text'
                        : 'border-line-strong bg-surface-raised/40 text-fg-muted hover:text-fg'
                    }`}
                  >
                    <Icon size={18} aria-hidden />
                    {categoryName(kind, 'editor')}
                  </button>
                );
              })}
            </div>
          </div>
        )}

        <label className="block space-y-2">
          <span className={CAPS_LABEL}>Pasta de Destino</span>
          <select
            className="input-field"
            value={typeof form.folder === 'string' ? form.folder : 'Family'}
            onChange={(event) => {
              const folder = event.target.value as EditorForm['folder'];
              setForm((f) => ({ ...f, folder }));
            }}
          >
            {FOLDERS.map((value) => (
              <option key={value} value={value}>
                {FOLDER_LOOK[value].names.choice}
              </option>
            ))}
          </select>
        </label>

        <EditorField
          label="Título / Nome do Serviço *"
          placeholder="Ex: Google, Netflix, Casa da Praia, Nubank..."
          value={form.title}
          onChange={(title) => setForm((f) => ({ ...f, title }))}
        />

        {locked && shownKind !== null && shownKind !== 'SecureFile' && (
          <p className="rounded-xl border border-line-strong bg-surface-raised/40 px-3 py-2 text-xs text-fg-muted">
            Somente leitura: os dados deste item são mantidos como estão ao salvar.
          </p>
        )}
        {shownKind !== null && (
          <EditorKindFields kind={shownKind} form={form} change={setForm} onGenerate={generate} readOnly={locked} />
        )}

        <EditorField
          label="Observações / Dicas para a Família"
          rows={2}
          placeholder="Ex: Perfil 1 é dos pais, perfil 2 das crianças..."
          value={form.notes}
          onChange={(notes) => setForm((f) => ({ ...f, notes }))}
        />
      </div>
    </ModalFrame>
  );
}
