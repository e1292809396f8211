import CopyButton from '../CopyButton';
import DetailField from '../DetailField';
import EditorField from '../EditorField';
import RevealButton from '../RevealButton';
import type { WifiPayload } from '../types';
import { fieldSetter, orElse, type DetailProps, type FieldsProps, type KindRules } from './kind';
import { GenButton } from './parts';

export const HIDDEN_WIFI_PASSWORD = '\u2022'.repeat(12);

function WifiDetail({ value: w, controls }: DetailProps<WifiPayload>) {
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

function WifiFields({ form, change, onGenerate, readOnly }: FieldsProps) {
  const set = fieldSetter(change);
  const ro = { readOnly };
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
        extra={!readOnly && <GenButton label="Gerar Frase Fácil" tone="text-info" icon onClick={() => onGenerate('wifi', 'passphrase')} />}
      />
    </div>
  );
}

export const wifiKind: KindRules<WifiPayload> = {
  summary: (p) => `SSID: ${p.ssid}`,
  copyValue: (p) => p.password ?? '',
  copiedField: 'password',
  searched: (p) => [p.ssid],
  Detail: WifiDetail,
  editor: {
    Fields: WifiFields,
    fill: (form, p) => ({ ...form, wifi: { ssid: p.ssid, password: p.password, security: p.security } }),
    build: ({ wifi: f }, stored, { title }) => ({
      // The form has no control for `hidden`; an edited network keeps its own.
      Wifi: { ssid: orElse(f.ssid, title), password: f.password, security: f.security, hidden: stored ? stored.hidden : false },
    }),
  },
};
