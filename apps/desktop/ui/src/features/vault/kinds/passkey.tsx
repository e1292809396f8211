import CopyButton from '../CopyButton';
import DetailField from '../DetailField';
import EditorField from '../EditorField';
import type { PasskeyPayload } from '../types';
import { fieldSetter, orElse, type DetailProps, type FieldsProps, type KindRules } from './kind';

/** Stored for a passkey saved with an empty domain field. */
export const DEFAULT_RP_ID = 'example.com';
/** Named for a passkey whose authenticator type is empty, and stored for a new one. */
export const DEFAULT_AUTHENTICATOR = 'Autenticador do sistema';

function PasskeyDetail({ value: p, controls }: DetailProps<PasskeyPayload>) {
  return (
    <div className="space-y-3 rounded-2xl border border-line bg-surface-raised/40 p-4">
      <div className="flex items-center justify-between gap-3 border-b border-line pb-3">
        <div className="min-w-0">
          <p className="text-[10px] font-bold uppercase tracking-widest text-kind-passkey">Chave de Acesso FIDO2</p>
          <p className="truncate font-bold text-fg-strong">{p.rp_id}</p>
        </div>
        <span className="shrink-0 rounded-full border border-accent/30 bg-accent/10 px-2.5 py-0.5 text-[11px] text-accent-text">
          {p.authenticator_type !== '' ? p.authenticator_type : DEFAULT_AUTHENTICATOR}
        </span>
      </div>
      <DetailField
        label="Conta Vinculada"
        actions={<CopyButton label="Copiar conta" copied={controls.copied === 'user_name'} onCopy={() => controls.copy('user_name', p.user_name)} />}
      >
        <span className="block truncate">{p.user_name}</span>
      </DetailField>
      <p className="rounded-xl border border-caution-fill/20 bg-caution-fill/10 px-3 py-2 text-xs text-caution-pale">
        💡 O login neste serviço é realizado sem senha, autenticado via PIN ou biometria pelo <b>autenticador do sistema</b>.
      </p>
    </div>
  );
}

function PasskeyFields({ form, change, readOnly }: FieldsProps) {
  const set = fieldSetter(change);
  const ro = { readOnly };
  return (
    <div className="space-y-4">
      <p className="rounded-xl border border-caution-fill/20 bg-caution-fill/10 px-3 py-2 text-xs text-caution-pale">
        Esta entrada representa uma chave criptográfica FIDO2 gerenciada com seu PIN ou digital pelo <b>autenticador do sistema</b>.
      </p>
      <EditorField label="Site / Domínio (Relying Party) *" placeholder="Ex: google.com, github.com" mono value={form.passkey.rpId} onChange={set('passkey', 'rpId')} {...ro} />
      <EditorField label="Conta / Usuário *" placeholder="voce@exemplo.com" value={form.passkey.userName} onChange={set('passkey', 'userName')} {...ro} />
    </div>
  );
}

export const passkeyKind: KindRules<PasskeyPayload> = {
  summary: (p) => `${p.user_name} (${p.rp_id})`,
  copyValue: (p) => p.user_name ?? '',
  copiedField: 'user_name',
  searched: (p) => [p.rp_id, p.user_name],
  Detail: PasskeyDetail,
  editor: {
    Fields: PasskeyFields,
    fill: (form, p) => ({ ...form, passkey: { rpId: p.rp_id, userName: p.user_name, authenticatorType: p.authenticator_type } }),
    build: ({ passkey: f }, stored, { title, now, newId }) => ({
      // The credential itself is not editable: an edited passkey keeps its id and creation text.
      Passkey: {
        rp_id: orElse(f.rpId, DEFAULT_RP_ID),
        user_name: orElse(f.userName, title),
        credential_id: stored ? stored.credential_id : newId(),
        authenticator_type: f.authenticatorType,
        created_at: stored ? stored.created_at : now,
      },
    }),
  },
};
