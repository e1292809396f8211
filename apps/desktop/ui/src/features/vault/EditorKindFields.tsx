import { Sparkles } from 'lucide-react';
import type { EditorForm } from './editor-form';
import EditorField from './EditorField';
import type { ItemCategory } from './types';

type Props = {
  kind: ItemCategory;
  form: EditorForm;
  change: (edit: (form: EditorForm) => EditorForm) => void;
  onGenerate: (target: 'login' | 'wifi', how: 'password' | 'passphrase') => void;
  readOnly?: boolean;
};

const DOC_TYPES = [
  ['CPF', 'CPF'],
  ['RG', 'RG / Identidade'],
  ['CNH', 'CNH / Habilitação'],
  ['Passaporte', 'Passaporte'],
  ['Outro', 'Outro Documento'],
] as const;

function GenButton({ label, tone, onClick, icon = false }: { label: string; tone: string; onClick: () => void; icon?: boolean }) {
  return (
    <button type="button" onClick={() => onClick()} className={`flex items-center gap-1 text-[11px] font-semibold ${tone} hover:underline`}>
      {icon && <Sparkles size={12} aria-hidden />}
      {label}
    </button>
  );
}

/** The fields of one payload kind. */
export default function EditorKindFields({ kind, form, change, onGenerate, readOnly = false }: Props) {
  const set =
    <K extends 'login' | 'wifi' | 'card' | 'address' | 'passkey' | 'document' | 'note'>(part: K, key: keyof EditorForm[K]) =>
    (value: string) =>
      change((f) => ({ ...f, [part]: { ...f[part], [key]: value } }));
  const ro = { readOnly };

  switch (kind) {
    case 'Login':
      return (
        <div className="space-y-4">
          <EditorField label="Site / Link (URL)" placeholder="https://www.exemplo.com.br" value={form.login.url} onChange={set('login', 'url')} {...ro} />
          <EditorField label="Usuário ou E-mail" placeholder="voce@exemplo.com" value={form.login.username} onChange={set('login', 'username')} {...ro} />
          <EditorField
            label="Senha *"
            placeholder="Digite ou clique em Gerar"
            mono
            value={form.login.password}
            onChange={set('login', 'password')}
            {...ro}
            extra={
              !readOnly && (
                <>
                  <GenButton label="Gerar Senha" tone="text-emerald-400" icon onClick={() => onGenerate('login', 'password')} />
                  <GenButton label="Gerar Frase" tone="text-sky-400" onClick={() => onGenerate('login', 'passphrase')} />
                </>
              )
            }
          />
          <EditorField label="Chave Secreta 2FA (TOTP) - Opcional" placeholder="Ex: QKVT4WNZ7RHCX2LA" mono value={form.login.totp} onChange={set('login', 'totp')} {...ro} />
        </div>
      );
    case 'Wifi':
      return (
        <div className="space-y-4">
          <EditorField label="Nome da Rede Wi-Fi (SSID)" placeholder="Ex: Casa-5G" value={form.wifi.ssid} onChange={set('wifi', 'ssid')} {...ro} />
          <EditorField
            label="Senha do Wi-Fi"
            placeholder="Senha para os parentes conectarem"
            mono
            value={form.wifi.password}
            onChange={set('wifi', 'password')}
            {...ro}
            extra={!readOnly && <GenButton label="Gerar Frase Fácil" tone="text-sky-400" icon onClick={() => onGenerate('wifi', 'passphrase')} />}
          />
        </div>
      );
    case 'CreditCard':
      return (
        <div className="space-y-4">
          <EditorField
            label="Nome no Cartão"
            placeholder="Ex: MARIA DA SILVA"
            capitals
            value={form.card.cardholder}
            onChange={(value) => set('card', 'cardholder')(value.toUpperCase())}
            {...ro}
          />
          <EditorField label="Número do Cartão" placeholder="0000 0000 0000 0000" mono value={form.card.number} onChange={set('card', 'number')} {...ro} />
          <div className="grid grid-cols-3 gap-3">
            <EditorField label="Mês" placeholder="12" maxLength={2} centred value={form.card.month} onChange={set('card', 'month')} {...ro} />
            <EditorField label="Ano" placeholder="28" maxLength={2} centred value={form.card.year} onChange={set('card', 'year')} {...ro} />
            <EditorField label="CVV" placeholder="•••" maxLength={4} centred mono masked value={form.card.cvv} onChange={set('card', 'cvv')} {...ro} />
          </div>
        </div>
      );
    case 'Address':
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
    case 'Passkey':
      return (
        <div className="space-y-4">
          <p className="rounded-xl border border-amber-500/20 bg-amber-500/10 px-3 py-2 text-xs text-amber-200">
            Esta entrada representa uma chave criptográfica FIDO2 gerenciada com seu PIN ou digital do <b>Windows Hello</b>.
          </p>
          <EditorField label="Site / Domínio (Relying Party) *" placeholder="Ex: google.com, github.com" mono value={form.passkey.rpId} onChange={set('passkey', 'rpId')} {...ro} />
          <EditorField label="Conta / Usuário *" placeholder="voce@exemplo.com" value={form.passkey.userName} onChange={set('passkey', 'userName')} {...ro} />
        </div>
      );
    case 'PersonalDocument':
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
    case 'SecureNote':
      return (
        <EditorField
          label="Conteúdo Criptografado"
          rows={5}
          placeholder="Escreva anotações secretas, senhas de alarme, dicas..."
          value={form.note.content}
          onChange={set('note', 'content')}
          {...ro}
        />
      );
    case 'SecureFile':
      return null;
  }
}
