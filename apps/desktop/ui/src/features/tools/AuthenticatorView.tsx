import { Check, Clock, Copy, KeyRound, Smartphone } from 'lucide-react';
import { useMemo, useState } from 'react';
import { useVaultApi } from '../../api/VaultApiProvider';
import { copyToClipboard } from '../../lib/clipboard';
import { useCopiedMark } from '../vault/useCopiedMark';
import { payloadOf } from '../vault/select';
import type { VaultItem } from '../vault/types';
import OpenableCard from './OpenableCard';
import ToolViewFrame, { CardGrid, EmptyToolView } from './ToolViewFrame';
import { countLabel, itemsWithCode, searchAuthenticator, shownCode } from './tool-views';
import { useCodePasses, type CodeEntry } from './useCodePasses';

type Props = {
  items: VaultItem[];
  onSelectItem: (item: VaultItem) => void;
  onNewTotp: () => void;
};

const BEFORE_FIRST_ANSWER: CodeEntry = { code: '------', secondsRemaining: 30 };
const STEP_SECONDS = 30;
const URGENT_SECONDS = 5;

/** Live codes of every login that stores a secret, refreshed every second. */
export default function AuthenticatorView({ items, onSelectItem, onNewTotp }: Props) {
  const api = useVaultApi();
  const [search, setSearch] = useState('');
  const [copiedId, markCopied] = useCopiedMark();
  const withCode = useMemo(() => itemsWithCode(items), [items]);
  const shown = useMemo(() => searchAuthenticator(withCode, search), [withCode, search]);
  const codes = useCodePasses(withCode, api.getTotpToken);

  return (
    <ToolViewFrame
      view="AUTHENTICATOR"
      icon={Smartphone}
      tileClassName="bg-live-fill/15 text-live"
      title="Autenticador"
      countText={countLabel(withCode.length, 'código', 'códigos')}
      countClassName="bg-live-fill/15 text-live-soft"
      description="Códigos temporários de verificação em duas etapas (2FA / TOTP) gerados localmente sem depender da nuvem."
      searchPlaceholder="Pesquisar 2FA..."
      search={search}
      onSearchChange={setSearch}
      addLabel="Adicionar 2FA"
      addClassName="from-live-fill to-live-end"
      onAdd={onNewTotp}
    >
      {shown.length === 0 ? (
        <EmptyToolView
          icon={Smartphone}
          heading="Nenhum código autenticador encontrado"
          text={
            search !== ''
              ? 'Nenhum serviço corresponde à sua pesquisa.'
              : 'Cadastre segredos de verificação em duas etapas (TOTP) de contas como Google, GitHub, Amazon e redes sociais para ver seus códigos gerados em tempo real.'
          }
          buttonLabel="Cadastrar Novo Token 2FA"
          buttonIconClassName="text-alert"
          onButton={onNewTotp}
        />
      ) : (
        <CardGrid label="Códigos 2FA">
          {shown.map((item, index) => {
            const entry = codes.get(item.id) ?? BEFORE_FIRST_ANSWER;
            return (
              <CodeCard
                // Imported vaults may repeat an id.
                key={`${index}:${item.id}`}
                item={item}
                entry={entry}
                copied={copiedId === item.id}
                onOpen={() => onSelectItem(item)}
                onCopy={() => {
                  copyToClipboard(entry.code);
                  markCopied(item.id);
                }}
              />
            );
          })}
        </CardGrid>
      )}
    </ToolViewFrame>
  );
}

type CardProps = { item: VaultItem; entry: CodeEntry; copied: boolean; onOpen: () => void; onCopy: () => void };

function CodeCard({ item, entry, copied, onOpen, onCopy }: CardProps) {
  const payload = payloadOf(item);
  const username = payload?.kind === 'Login' ? payload.value.username : '';
  const urgent = entry.secondsRemaining <= URGENT_SECONDS;
  const share = Math.max(0, Math.min(1, entry.secondsRemaining / STEP_SECONDS));
  return (
    <OpenableCard label={item.title} className="hover:border-live-fill/60" onOpen={onOpen}>
      <div className="flex items-start gap-3">
        <span className="flex size-10 shrink-0 items-center justify-center rounded-xl bg-live-fill/15 text-live">
          <KeyRound size={20} aria-hidden />
        </span>
        <div className="min-w-0 flex-1">
          <p title={item.title} className="truncate font-bold text-fg-strong">
            {item.title}
          </p>
          {username && (
            <p title={username} className="truncate text-xs text-fg-muted">
              {username}
            </p>
          )}
        </div>
        <span
          aria-label="Segundos restantes"
          className={`flex shrink-0 items-center gap-1 rounded-full bg-glare/5 px-2 py-0.5 font-mono text-xs ${
            urgent ? 'animate-pulse font-bold text-alert' : 'text-live-soft'
          }`}
        >
          <Clock size={12} aria-hidden />
          {entry.secondsRemaining}s
        </span>
      </div>
      {/* The code stays on one line: its size follows the card's width. */}
      <div className="@container flex items-center justify-between gap-3 rounded-xl border border-line bg-page px-4 py-3">
        <span
          aria-label="Código 2FA"
          className="font-mono text-[clamp(1.25rem,12cqi,1.875rem)] font-extrabold tracking-widest whitespace-nowrap text-live select-all"
          onClick={(event) => event.stopPropagation()}
        >
          {shownCode(entry.code)}
        </span>
        <button
          type="button"
          title="Copiar código de 6 dígitos"
          aria-label="Copiar código de 6 dígitos"
          onClick={(event) => {
            event.stopPropagation();
            onCopy();
          }}
          className={`shrink-0 rounded-lg p-2 ${copied ? 'bg-live-fill/20 text-live-soft' : 'text-fg-muted hover:bg-glare/5 hover:text-fg'}`}
        >
          {copied ? <Check size={18} aria-label="Copiado" /> : <Copy size={18} aria-hidden />}
        </button>
      </div>
      <div className="h-1 overflow-hidden rounded-full bg-glare/5" aria-hidden>
        <div
          data-slot="countdown-bar"
          className={`h-full rounded-full transition-[width] duration-1000 ease-linear ${
            urgent ? 'bg-alert-fill' : 'bg-gradient-to-r from-live-fill to-live-bar-end'
          }`}
          style={{ width: `${share * 100}%` }}
        />
      </div>
    </OpenableCard>
  );
}
