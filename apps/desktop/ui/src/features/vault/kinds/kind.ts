// What every item kind provides: the list row, the search, the detail section and the editor.
import type { ComponentType } from 'react';
import type { CopiedField, DetailControls } from '../detail-context';
import type { EditorForm } from '../editor-form';
import type { ItemCategory, ItemData, PayloadByKind } from '../types';
import type { GetTotpToken } from '../useTotpCode';

export type DetailProps<V> = {
  value: V;
  controls: DetailControls;
  getTotpToken: GetTotpToken;
  openExternalUrl: (url: string) => void;
};

export type GenerateTarget = 'login' | 'wifi';
export type GenerateHow = 'password' | 'passphrase';

export type FieldsProps = {
  form: EditorForm;
  change: (edit: (form: EditorForm) => EditorForm) => void;
  onGenerate: (target: GenerateTarget, how: GenerateHow) => void;
  readOnly: boolean;
};

/** What the editor needs of a kind it can show: its fields and the form ↔ payload mapping. */
export type KindEditor<V> = {
  Fields: ComponentType<FieldsProps>;
  /** The form with this kind's part filled from a stored payload. */
  fill(form: EditorForm, value: V): EditorForm;
  /** The stored data the form makes; `stored` is the edited item's payload when it is of this kind. */
  build(form: EditorForm, stored: V | null, made: { title: string; now: string; newId: () => string }): ItemData;
};

export type KindRules<V> = {
  /** The grey line under a row's title. */
  summary(value: V): string;
  /** What a row's copy button copies; empty means the row has no copy button. */
  copyValue(value: V): string;
  /** The field a row's copy button copies, whose copied text is read out; null without a copy button. */
  copiedField: CopiedField | null;
  /** Searched besides title and notes. Secrets (passwords, card numbers, CVVs, PINs, TOTP secrets, document numbers) never are. */
  searched(value: V): Array<string | null | undefined>;
  /** The detail's payload section; null shows none. */
  Detail: ComponentType<DetailProps<V>> | null;
  /** Null for a kind the form cannot show: its payload is shown read-only and saved back unchanged. */
  editor: KindEditor<V> | null;
};

export type KindTable = { [K in ItemCategory]: KindRules<PayloadByKind[K]> };

export const present = (text: string | null | undefined): text is string => text != null && text !== '';
export const orNull = (text: string): string | null => (text.trim() === '' ? null : text.trim());
export const orElse = (text: string, fallback: string): string => text.trim() || fallback;

type FormPart = 'login' | 'wifi' | 'card' | 'address' | 'passkey' | 'document' | 'note';

/** A field's change handler: `set('login', 'url')` writes one text of one part of the form. */
export const fieldSetter =
  (change: FieldsProps['change']) =>
  <K extends FormPart>(part: K, key: keyof EditorForm[K]) =>
  (value: string) =>
    change((f) => ({ ...f, [part]: { ...f[part], [key]: value } }));
