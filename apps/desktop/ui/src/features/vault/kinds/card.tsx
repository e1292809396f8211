import CopyButton from '../CopyButton';
import EditorField from '../EditorField';
import type { CreditCardPayload } from '../types';
import { fieldSetter, type DetailProps, type FieldsProps, type KindRules } from './kind';
import { Labelled } from './parts';

const BULLETS = '\u2022\u2022\u2022\u2022 ';

/** A two-digit year is this century's ("29" is 2029), as the importer reads it; anything else is kept as typed. */
export const fullYear = (typed: string) => (/^\d{2}$/.test(typed.trim()) ? `20${typed.trim()}` : typed);

function CardDetail({ value: c, controls }: DetailProps<CreditCardPayload>) {
  return (
    <div className="space-y-4 rounded-2xl border border-card-face-edge bg-gradient-to-br from-card-face-from to-card-face-to p-5">
      <div className="flex justify-between text-[10px] font-bold uppercase tracking-widest text-fg-muted">
        <span>{c.brand !== '' ? c.brand : 'Cartão da Família'}</span>
        <span>{`${c.expiration_month}/${c.expiration_year}`}</span>
      </div>
      <div className="flex items-center justify-between gap-2">
        <span className="truncate font-mono text-xl tracking-[0.25em] text-fg-strong">{c.card_number}</span>
        <CopyButton label="Copiar número" copied={controls.copied === 'card_number'} onCopy={() => controls.copy('card_number', c.card_number)} />
      </div>
      <div className="flex justify-between gap-3">
        <Labelled label="Titular">{c.cardholder_name}</Labelled>
        <Labelled label="CVV" className="text-right">
          <span className="font-mono font-bold">{c.cvv}</span>
        </Labelled>
      </div>
    </div>
  );
}

function CardFields({ form, change, readOnly }: FieldsProps) {
  const set = fieldSetter(change);
  const ro = { readOnly };
  return (
    <div className="space-y-4">
      <EditorField
        label="Nome no Cartão"
        placeholder="Ex: MARIA DA SILVA"
        capitals
        // Kept as typed and shown in capitals; saved in capitals. Writing the capitals back into the field at
        // every keystroke made the web view redraw it from scratch each time, and typing lagged behind.
        value={form.card.cardholder}
        onChange={set('card', 'cardholder')}
        {...ro}
      />
      <EditorField label="Número do Cartão" placeholder="0000 0000 0000 0000" mono value={form.card.number} onChange={set('card', 'number')} {...ro} />
      <div className="grid grid-cols-3 gap-3">
        <EditorField label="Mês" placeholder="12" maxLength={2} centred value={form.card.month} onChange={set('card', 'month')} {...ro} />
        <EditorField label="Ano" placeholder="2028" maxLength={4} centred value={form.card.year} onChange={set('card', 'year')} {...ro} />
        <EditorField label="CVV" placeholder="•••" maxLength={4} centred mono masked value={form.card.cvv} onChange={set('card', 'cvv')} {...ro} />
      </div>
    </div>
  );
}

export const cardKind: KindRules<CreditCardPayload> = {
  summary: (p) => {
    const digits = (p.card_number ?? '').replace(/\s/g, '');
    return digits.length >= 4 ? BULLETS + digits.slice(-4) : 'Cartão';
  },
  copyValue: (p) => p.card_number ?? '',
  copiedField: 'card_number',
  searched: (p) => [p.cardholder_name],
  Detail: CardDetail,
  editor: {
    Fields: CardFields,
    fill: (form, p) => ({
      ...form,
      card: {
        cardholder: p.cardholder_name,
        number: p.card_number,
        month: p.expiration_month,
        year: p.expiration_year,
        cvv: p.cvv,
      },
    }),
    build: ({ card: f }, stored) => ({
      CreditCard: {
        cardholder_name: f.cardholder.trim().toUpperCase(),
        card_number: f.number.replace(/\s/g, ''),
        expiration_month: f.month,
        expiration_year: fullYear(f.year),
        cvv: f.cvv.trim(),
        // No control for the brand: an edited card keeps the stored one.
        brand: stored ? stored.brand : 'Cartão Familiar',
        pin: stored ? stored.pin : null,
      },
    }),
  },
};
