import type { EditorForm } from './editor-form';
import { kindRules } from './kinds';
import type { GenerateHow, GenerateTarget } from './kinds/kind';
import type { ItemCategory } from './types';

type Props = {
  kind: ItemCategory;
  form: EditorForm;
  change: (edit: (form: EditorForm) => EditorForm) => void;
  onGenerate: (target: GenerateTarget, how: GenerateHow) => void;
  readOnly?: boolean;
};

/** The fields of one payload kind. */
export default function EditorKindFields({ kind, form, change, onGenerate, readOnly = false }: Props) {
  const Fields = kindRules(kind).editor?.Fields;
  return Fields ? <Fields form={form} change={change} onGenerate={onGenerate} readOnly={readOnly} /> : null;
}
