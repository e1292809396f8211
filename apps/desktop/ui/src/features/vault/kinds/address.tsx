import { Check, Copy } from 'lucide-react';
import EditorField from '../EditorField';
import type { AddressPayload } from '../types';
import { fieldSetter, orElse, orNull, present, type DetailProps, type FieldsProps, type KindRules } from './kind';
import { Labelled } from './parts';

/** The address on one line, as "Copiar Completo" copies it. */
export function oneLineAddress(a: AddressPayload): string {
  const complement = a.complement != null && a.complement !== '' ? ` - ${a.complement}` : '';
  return `${a.street}, ${a.number}${complement}, ${a.neighborhood}, ${a.city} - ${a.state}, CEP: ${a.zip_code}`;
}

function AddressDetail({ value: a, controls }: DetailProps<AddressPayload>) {
  return (
    <div className="space-y-3 rounded-2xl border border-line bg-surface-raised/40 p-4">
      <div className="flex items-center justify-between gap-3 border-b border-line pb-3">
        <div className="min-w-0">
          <p className="text-[10px] font-bold uppercase tracking-widest text-kind-address">Destinatário</p>
          <p className="truncate font-bold text-fg-strong">{a.recipient_name}</p>
        </div>
        <button
          type="button"
          onClick={() => controls.copy('address', oneLineAddress(a))}
          className="flex shrink-0 items-center gap-1.5 rounded-xl bg-kind-address-fill/15 px-3 py-1.5 text-xs font-semibold text-kind-address-soft hover:bg-kind-address-fill/25"
        >
          {controls.copied === 'address' ? (
            <Check size={14} className="text-accent-text" aria-label="Copiado" />
          ) : (
            <Copy size={14} aria-hidden />
          )}
          Copiar Completo
        </button>
      </div>
      <div className="grid grid-cols-3 gap-3">
        <Labelled label="Logradouro / Rua" className="col-span-2">{a.street}</Labelled>
        <Labelled label="Número">{a.number}</Labelled>
      </div>
      {present(a.complement) && <Labelled label="Complemento">{a.complement}</Labelled>}
      <div className="grid grid-cols-2 gap-3">
        <Labelled label="Bairro">{a.neighborhood}</Labelled>
        <Labelled label="CEP">
          <span className="font-mono font-bold text-kind-address-soft">{a.zip_code}</span>
        </Labelled>
      </div>
      <div className="grid grid-cols-2 gap-3 border-t border-line pt-3">
        <Labelled label="Cidade / UF">{`${a.city} - ${a.state}`}</Labelled>
        <Labelled label="País">{a.country}</Labelled>
      </div>
    </div>
  );
}

function AddressFields({ form, change, readOnly }: FieldsProps) {
  const set = fieldSetter(change);
  const ro = { readOnly };
  return (
    <div className="space-y-4">
      <EditorField label="Nome do Destinatário" placeholder="Ex: Maria da Silva" value={form.address.recipient} onChange={set('address', 'recipient')} {...ro} />
      <div className="grid grid-cols-3 gap-3">
        <EditorField className="col-span-2" label="Logradouro / Rua" placeholder="Rua das Acácias" value={form.address.street} onChange={set('address', 'street')} {...ro} />
        <EditorField label="Número" placeholder="123" value={form.address.number} onChange={set('address', 'number')} {...ro} />
      </div>
      <div className="grid grid-cols-2 gap-3">
        <EditorField label="Complemento" placeholder="Apto 42, Bloco B" value={form.address.complement} onChange={set('address', 'complement')} {...ro} />
        <EditorField label="Bairro" placeholder="Centro" value={form.address.neighborhood} onChange={set('address', 'neighborhood')} {...ro} />
      </div>
      <div className="grid grid-cols-3 gap-3">
        <EditorField label="CEP" placeholder="00000-000" value={form.address.zip} onChange={set('address', 'zip')} {...ro} />
        <EditorField label="Cidade" placeholder="Curitiba" value={form.address.city} onChange={set('address', 'city')} {...ro} />
        <EditorField label="Estado" placeholder="PR" value={form.address.state} onChange={set('address', 'state')} {...ro} />
      </div>
      <div className="grid grid-cols-2 gap-3">
        <EditorField label="País" placeholder="Brasil" value={form.address.country} onChange={set('address', 'country')} {...ro} />
        <EditorField label="Telefone de Contato" placeholder="(00) 00000-0000" value={form.address.phone} onChange={set('address', 'phone')} {...ro} />
      </div>
    </div>
  );
}

export const addressKind: KindRules<AddressPayload> = {
  summary: (p) => `${p.street ?? ''} - ${p.city ?? ''}`,
  copyValue: (p) => `${p.street ?? ''}, ${p.number ?? ''} - CEP: ${p.zip_code ?? ''}`,
  copiedField: 'address',
  searched: (p) => [p.recipient_name, p.street, p.city],
  Detail: AddressDetail,
  editor: {
    Fields: AddressFields,
    fill: (form, p) => ({
      ...form,
      address: {
        recipient: p.recipient_name,
        street: p.street,
        number: p.number,
        complement: p.complement ?? '',
        neighborhood: p.neighborhood,
        zip: p.zip_code,
        city: p.city,
        state: p.state,
        country: p.country,
        phone: p.phone ?? '',
      },
    }),
    build: ({ address: f }, _stored, { title }) => ({
      Address: {
        recipient_name: orElse(f.recipient, title),
        street: f.street.trim(),
        number: f.number.trim(),
        complement: orNull(f.complement),
        neighborhood: f.neighborhood.trim(),
        city: f.city.trim(),
        state: f.state.trim(),
        zip_code: f.zip.trim(),
        country: orElse(f.country, 'Brasil'),
        phone: orNull(f.phone),
      },
    }),
  },
};
