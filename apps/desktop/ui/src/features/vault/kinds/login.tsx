import { Check, Clock, Copy, ExternalLink } from 'lucide-react';
import CopyButton from '../CopyButton';
import type { DetailControls } from '../detail-context';
import DetailField from '../DetailField';
import EditorField from '../EditorField';
import RevealButton from '../RevealButton';
import type { LoginPayload } from '../types';
import { useTotpCode, type GetTotpToken } from '../useTotpCode';
import { fieldSetter, orNull, type DetailProps, type FieldsProps, type KindRules } from './kind';
import { GenButton } from './parts';

/** Where a login's address opens: as stored when it starts with "http" (any case), else over https. */
export function linkTarget(url: string): string {
  return /^http/i.test(url) ? url : `https://${url}`;
}

export const HIDDEN_LOGIN_PASSWORD = '\u2022'.repeat(16);

/** The 2FA code as "Copiar" copies it: without the blank it is shown with. */
export function totpCopyText(shown: string): string {
  return shown.replace(/\s/g, '');
}

function TotpBox({ secret, controls, getTotpToken }: { secret: string; controls: DetailControls; getTotpToken: GetTotpToken }) {
  const { text, secondsLeft } = useTotpCode(secret, getTotpToken);
  const copied = controls.copied === 'totp';
  return (
    <div className="flex items-center justify-between gap-3 rounded-2xl border border-alert-fill/30 bg-alert-fill/10 px-4 py-3">
      <div className="min-w-0">
        <p className="flex items-center gap-1.5 text-[11px] font-semibold text-alert">
          <Clock size={14} aria-hidden />
          Código de 2 Etapas (2FA):
        </p>
        <p data-slot="totp-code" className="mt-1 select-all font-mono text-2xl font-bold tracking-[0.3em] text-fg-strong">
          {text}
        </p>
        <p className="text-[11px] text-fg-muted">Expira em {secondsLeft}s</p>
      </div>
      <button
        type="button"
        onClick={() => controls.copy('totp', totpCopyText(text))}
        className="flex shrink-0 items-center gap-1.5 rounded-xl bg-alert-fill px-3 py-2 text-xs font-bold text-fg-strong hover:bg-alert"
      >
        {copied ? <Check size={14} aria-label="Copiado" /> : <Copy size={14} aria-hidden />}
        Copiar
      </button>
    </div>
  );
}

function LoginDetail({ value: login, controls, getTotpToken, openExternalUrl }: DetailProps<LoginPayload>) {
  const { copied, copy, revealed, toggleReveal } = controls;
  return (
    <div className="space-y-3">
      {login.url !== '' && (
        <DetailField
          label="Endereço Web"
          actions={<CopyButton label="Copiar endereço" copied={copied === 'url'} onCopy={() => copy('url', login.url)} />}
        >
          {/* A button, not a link: the address opens in the system browser, never in this window. */}
          <button
            type="button"
            onClick={() => openExternalUrl(linkTarget(login.url))}
            className="flex max-w-full items-center gap-1.5 font-semibold text-accent-text hover:underline"
          >
            <span className="truncate">{login.url}</span>
            <ExternalLink size={14} className="shrink-0" aria-hidden />
          </button>
        </DetailField>
      )}
      <DetailField
        label="Usuário ou E-mail"
        actions={
          login.username !== '' && (
            <CopyButton label="Copiar usuário" copied={copied === 'username'} onCopy={() => copy('username', login.username)} />
          )
        }
      >
        <span className="block select-all truncate">{login.username !== '' ? login.username : 'Não definido'}</span>
      </DetailField>
      <DetailField
        label="Senha"
        actions={
          <>
            <RevealButton revealed={revealed} onToggle={toggleReveal} />
            <CopyButton label="Copiar senha" copied={copied === 'password'} onCopy={() => copy('password', login.password)} />
          </>
        }
      >
        <span className="block select-all truncate font-mono text-accent-text">
          {revealed ? login.password : HIDDEN_LOGIN_PASSWORD}
        </span>
      </DetailField>
      {login.totp_secret != null && login.totp_secret !== '' && (
        <TotpBox secret={login.totp_secret} controls={controls} getTotpToken={getTotpToken} />
      )}
    </div>
  );
}

function LoginFields({ form, change, onGenerate, readOnly }: FieldsProps) {
  const set = fieldSetter(change);
  const ro = { readOnly };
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
              <GenButton label="Gerar Senha" tone="text-ok" icon onClick={() => onGenerate('login', 'password')} />
              <GenButton label="Gerar Frase" tone="text-info" onClick={() => onGenerate('login', 'passphrase')} />
            </>
          )
        }
      />
      <EditorField label="Chave Secreta 2FA (TOTP) - Opcional" placeholder="Ex: QKVT4WNZ7RHCX2LA" mono value={form.login.totp} onChange={set('login', 'totp')} {...ro} />
    </div>
  );
}

export const loginKind: KindRules<LoginPayload> = {
  summary: (p) => p.username || p.url || 'Login',
  copyValue: (p) => p.password ?? '',
  copiedField: 'password',
  searched: (p) => [p.username, p.url],
  Detail: LoginDetail,
  editor: {
    Fields: LoginFields,
    fill: (form, p) => ({ ...form, login: { url: p.url, username: p.username, password: p.password, totp: p.totp_secret ?? '' } }),
    build: ({ login: f }) => ({
      Login: { username: f.username.trim(), password: f.password, url: f.url.trim(), totp_secret: orNull(f.totp) },
    }),
  },
};
