import { Check, Copy } from 'lucide-react';
import type { ReactNode } from 'react';
import CopyButton from './CopyButton';
import type { DetailControls } from './detail-context';
import { HIDDEN_WIFI_PASSWORD, oneLineAddress } from './detail-text';
import DetailField from './DetailField';
import LoginDetail from './LoginDetail';
import RevealButton from './RevealButton';
import type {
  AddressPayload,
  CreditCardPayload,
  PasskeyPayload,
  Payload,
  PersonalDocumentPayload,
  WifiPayload,
} from './types';
import type { GetTotpToken } from './useTotpCode';

type Props = {
  payload: Payload | null;
  controls: DetailControls;
  getTotpToken: GetTotpToken;
  openExternalUrl: (url: string) => void;
};

const present = (text: string | null | undefined): text is string => text != null && text !== '';

function Labelled({ label, children, className = '' }: { label: string; children: ReactNode; className?: string }) {
  return (
    <div className={`min-w-0 ${className}`}>
      <p className="text-[11px] text-fg-muted">{label}</p>
      <div className="truncate text-sm text-fg">{children}</div>
    </div>
  );
}

function AddressDetail({ a, controls }: { a: AddressPayload; controls: DetailControls }) {
  return (
    <div className="space-y-3 rounded-2xl border border-line bg-surface-raised/40 p-4">
      <div className="flex items-center justify-between gap-3 border-b border-line pb-3">
        <div className="min-w-0">
          <p className="text-[10px] font-bold uppercase tracking-widest text-teal-400">Destinatário</p>
          <p className="truncate font-bold text-fg-strong">{a.recipient_name}</p>
        </div>
        <button
          type="button"
          onClick={() => controls.copy('address', oneLineAddress(a))}
          className="flex shrink-0 items-center gap-1.5 rounded-xl bg-teal-500/15 px-3 py-1.5 text-xs font-semibold text-teal-300 hover:bg-teal-500/25"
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
          <span className="font-mono font-bold text-teal-300">{a.zip_code}</span>
        </Labelled>
      </div>
      <div className="grid grid-cols-2 gap-3 border-t border-line pt-3">
        <Labelled label="Cidade / UF">{`${a.city} - ${a.state}`}</Labelled>
        <Labelled label="País">{a.country}</Labelled>
      </div>
    </div>
  );
}

function PasskeyDetail({ p, controls }: { p: PasskeyPayload; controls: DetailControls }) {
  return (
    <div className="space-y-3 rounded-2xl border border-line bg-surface-raised/40 p-4">
      <div className="flex items-center justify-between gap-3 border-b border-line pb-3">
        <div className="min-w-0">
          <p className="text-[10px] font-bold uppercase tracking-widest text-amber-400">Chave de Acesso FIDO2</p>
          <p className="truncate font-bold text-fg-strong">{p.rp_id}</p>
        </div>
        <span className="shrink-0 rounded-full border border-accent/30 bg-accent/10 px-2.5 py-0.5 text-[11px] text-accent-text">
          {p.authenticator_type !== '' ? p.authenticator_type : 'Windows Hello'}
        </span>
      </div>
      <DetailField
        label="Conta Vinculada"
        actions={<CopyButton label="Copiar conta" copied={controls.copied === 'user_name'} onCopy={() => controls.copy('user_name', p.user_name)} />}
      >
        <span className="block truncate">{p.user_name}</span>
      </DetailField>
      <p className="rounded-xl border border-amber-500/20 bg-amber-500/10 px-3 py-2 text-xs text-amber-200">
        💡 O login neste serviço é realizado sem senha, autenticado via PIN ou biometria pelo <b>Windows Hello</b> do
        computador.
      </p>
    </div>
  );
}

function WifiDetail({ w, controls }: { w: WifiPayload; controls: DetailControls }) {
  return (
    <div className="space-y-3">
      <DetailField
        label="Nome da Rede (SSID)"
        actions={<CopyButton label="Copiar SSID" copied={controls.copied === 'ssid'} onCopy={() => controls.copy('ssid', w.ssid)} />}
      >
        <span className="block truncate font-bold">{w.ssid}</span>
      </DetailField>
      <DetailField
        label="Senha do Wi-Fi"
        actions={
          <>
            <RevealButton revealed={controls.revealed} onToggle={controls.toggleReveal} />
            <CopyButton label="Copiar senha" copied={controls.copied === 'password'} onCopy={() => controls.copy('password', w.password)} />
          </>
        }
      >
        <span className="block truncate font-mono text-accent-text">{controls.revealed ? w.password : HIDDEN_WIFI_PASSWORD}</span>
      </DetailField>
    </div>
  );
}

function CardDetail({ c, controls }: { c: CreditCardPayload; controls: DetailControls }) {
  return (
    <div className="space-y-4 rounded-2xl border border-slate-600 bg-gradient-to-br from-slate-800 to-slate-900 p-5">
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

function DocumentDetail({ d, controls }: { d: PersonalDocumentPayload; controls: DetailControls }) {
  const dated = present(d.issue_date) || present(d.expiration_date);
  return (
    <div className="space-y-3 rounded-2xl border border-line bg-surface-raised/40 p-4">
      <div className="flex items-center justify-between gap-3 border-b border-line pb-3">
        <p className="text-[10px] font-bold uppercase tracking-widest text-amber-400">{d.doc_type !== '' ? d.doc_type : 'Documento'}</p>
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

/** The one payload section of the item detail, chosen by the payload's kind. */
export default function PayloadDetail({ payload, controls, getTotpToken, openExternalUrl }: Props) {
  if (payload === null) return null;
  switch (payload.kind) {
    case 'Login':
      return <LoginDetail login={payload.value} controls={controls} getTotpToken={getTotpToken} openExternalUrl={openExternalUrl} />;
    case 'Address':
      return <AddressDetail a={payload.value} controls={controls} />;
    case 'Passkey':
      return <PasskeyDetail p={payload.value} controls={controls} />;
    case 'Wifi':
      return <WifiDetail w={payload.value} controls={controls} />;
    case 'CreditCard':
      return <CardDetail c={payload.value} controls={controls} />;
    case 'PersonalDocument':
      return <DocumentDetail d={payload.value} controls={controls} />;
    case 'SecureNote':
      return (
        <DetailField label="Conteúdo Criptografado">
          <p className="whitespace-pre-wrap break-words">{payload.value.content}</p>
        </DetailField>
      );
    case 'SecureFile':
      return null;
  }
}
