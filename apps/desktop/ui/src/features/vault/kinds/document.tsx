import CopyButton from '../CopyButton';
import DetailField from '../DetailField';
import EditorField from '../EditorField';
import type { PersonalDocumentPayload } from '../types';
import { fieldSetter, orElse, orNull, present, type DetailProps, type FieldsProps, type KindRules } from './kind';
import { Labelled } from './parts';

const DOC_TYPES = [
  ['CPF', 'CPF'],
  ['RG', 'RG / Identidade'],
  ['CNH', 'CNH / Habilitação'],
  ['Passaporte', 'Passaporte'],
  ['Outro', 'Outro Documento'],
] as const;

function DocumentDetail({ value: d, controls }: DetailProps<PersonalDocumentPayload>) {
  const dated = present(d.issue_date) || present(d.expiration_date);
  return (
    <div className="space-y-3 rounded-2xl border border-line bg-surface-raised/40 p-4">
      <div className="flex items-center justify-between gap-3 border-b border-line pb-3">
        <p className="text-[10px] font-bold uppercase tracking-widest text-kind-document">{d.doc_type !== '' ? d.doc_type : 'Documento'}</p>
        {present(d.issuing_agency) && <p className="truncate text-xs text-fg-muted">Órgão: {d.issuing_agency}</p>}
      </div>
      <DetailField
        label="Nome Completo"
        actions={<CopyButton label="Copiar nome" copied={controls.copied === 'full_name'} onCopy={() => controls.copy('full_name', d.full_name)} />}
      >
        <span className="block truncate">{d.full_name}</span>
      </DetailField>
      <DetailField
        label="Número do Documento"
        actions={<CopyButton label="Copiar número" copied={controls.copied === 'number'} onCopy={() => controls.copy('number', d.number)} />}
      >
        <span className="block truncate font-mono font-bold">{d.number}</span>
      </DetailField>
      {dated && (
        <div className="grid grid-cols-2 gap-3 border-t border-line pt-3">
          {present(d.issue_date) && <Labelled label="Emissão:">{d.issue_date}</Labelled>}
          {present(d.expiration_date) && <Labelled label="Validade:">{d.expiration_date}</Labelled>}
        </div>
      )}
    </div>
  );
}

function DocumentFields({ form, change, readOnly }: FieldsProps) {
  const set = fieldSetter(change);
  const ro = { readOnly };
  return (
    <div className="space-y-4">
      <div className="grid grid-cols-2 gap-3">
        <label className="min-w-0 space-y-1.5">
          <span className="block text-xs font-medium text-fg-soft">Tipo de Documento</span>
          <select
            className="input-field"
            value={form.document.docType}
            disabled={readOnly}
            onChange={(event) => set('document', 'docType')(event.target.value)}
          >
            {DOC_TYPES.map(([value, text]) => (
              <option key={value} value={value}>
                {text}
              </option>
            ))}
          </select>
        </label>
        <EditorField label="Órgão Emissor" placeholder="Ex: SSP/SP, Receita" value={form.document.agency} onChange={set('document', 'agency')} {...ro} />
      </div>
      <EditorField label="Número do Documento" placeholder="Ex: 123.456.789-00" mono value={form.document.number} onChange={set('document', 'number')} {...ro} />
      <EditorField label="Nome Completo" placeholder="Nome registrado no documento" value={form.document.fullName} onChange={set('document', 'fullName')} {...ro} />
      <div className="grid grid-cols-2 gap-3">
        <EditorField label="Data de Emissão" placeholder="DD/MM/AAAA" value={form.document.issueDate} onChange={set('document', 'issueDate')} {...ro} />
        <EditorField label="Data de Validade" placeholder="DD/MM/AAAA" value={form.document.expirationDate} onChange={set('document', 'expirationDate')} {...ro} />
      </div>
    </div>
  );
}

export const documentKind: KindRules<PersonalDocumentPayload> = {
  summary: (p) => `${p.doc_type}: ${p.number}`,
  copyValue: (p) => p.number ?? '',
  copiedField: 'number',
  // The number is a secret: only title and notes are searched.
  searched: () => [],
  Detail: DocumentDetail,
  editor: {
    Fields: DocumentFields,
    fill: (form, p) => ({
      ...form,
      document: {
        docType: p.doc_type,
        agency: p.issuing_agency ?? '',
        number: p.number,
        fullName: p.full_name,
        issueDate: p.issue_date ?? '',
        expirationDate: p.expiration_date ?? '',
      },
    }),
    build: ({ document: f }, _stored, { title }) => ({
      PersonalDocument: {
        doc_type: f.docType,
        number: f.number.trim(),
        full_name: orElse(f.fullName, title),
        issuing_agency: orNull(f.agency),
        issue_date: orNull(f.issueDate),
        expiration_date: orNull(f.expirationDate),
      },
    }),
  },
};
