import DetailField from '../DetailField';
import EditorField from '../EditorField';
import type { SecureNotePayload } from '../types';
import { fieldSetter, type DetailProps, type FieldsProps, type KindRules } from './kind';

function NoteDetail({ value }: DetailProps<SecureNotePayload>) {
  return (
    <DetailField label="Conteúdo Criptografado">
      <p className="whitespace-pre-wrap break-words">{value.content}</p>
    </DetailField>
  );
}

function NoteFields({ form, change, readOnly }: FieldsProps) {
  const set = fieldSetter(change);
  return (
    <EditorField
      label="Conteúdo Criptografado"
      rows={5}
      placeholder="Escreva anotações secretas, senhas de alarme, dicas..."
      value={form.note.content}
      onChange={set('note', 'content')}
      readOnly={readOnly}
    />
  );
}

export const noteKind: KindRules<SecureNotePayload> = {
  summary: () => 'Nota Segura',
  copyValue: (p) => p.content ?? '',
  copiedField: 'content',
  searched: (p) => [p.content],
  Detail: NoteDetail,
  editor: {
    Fields: NoteFields,
    fill: (form, p) => ({ ...form, note: { content: p.content } }),
    build: ({ note }) => ({ SecureNote: { content: note.content } }),
  },
};
