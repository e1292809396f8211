import { Check, Clock, Copy, KeyRound, Smartphone } from 'lucide-react';
import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useVaultApi } from '../../api/VaultApiProvider';
import { copyToClipboard } from '../../lib/clipboard';
import { useCopiedMark } from '../vault/useCopiedMark';
import { payloadOf } from '../vault/select';
import type { VaultItem } from '../vault/types';
import OpenableCard, { CardTitle } from './OpenableCard';
import ToolViewFrame, { CardGrid, EmptyToolView } from './ToolViewFrame';
import { countLabel, itemsWithCode, searchAuthenticator, shownCode } from './tool-views';
import { STEP_MS, useCodePasses, type CodeEntry } from './useCodePasses';
import { useInView } from '../../ui/useInView';

type Props = {
  items: VaultItem[];
  onSelectItem: (item: VaultItem) => void;
  onNewTotp: () => void;
};

// Before its first answer a card shows "--- ---" and the whole step.
const BEFORE_FIRST_ANSWER = '------';
const STEP_SECONDS = STEP_MS / 1000;

/** Live codes of every login that stores a secret, new ones at each 30-second step for the cards in view. */
export default function AuthenticatorView({ items, onSelectItem, onNewTotp }: Props) {
  const api = useVaultApi();
  const [search, setSearch] = useState('');
  const [copiedId, markCopied] = useCopiedMark();
  const withCode = useMemo(() => itemsWithCode(items), [items]);
  const shown = useMemo(() => searchAuthenticator(withCode, search), [withCode, search]);
  const { codes, setInView } = useCodePasses(withCode, api.getTotpToken);
  // The same functions on every redraw, so a card redraws only for its own code or mark.
  const latestSelect = useRef(onSelectItem);
  latestSelect.current = onSelectItem;
  const open = useCallback((item: VaultItem) => latestSelect.current(item), []);
  const copy = useCallback(
    (item: VaultItem, code: string) => {
      copyToClipboard(code, 'Código copiado');
      markCopied(item.id);
    },
    [markCopied],
  );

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
      searchFocusClassName="focus:border-live focus:ring-2 focus:ring-live-fill/20"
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
        <CardGrid label="Códigos 2FA" evenRows>
          {shown.map((item, index) => (
            <CodeCard
              // Imported vaults may repeat an id.
              key={`${index}:${item.id}`}
              item={item}
              entry={codes.get(item.id) ?? null}
              copied={copiedId === item.id}
              onOpen={open}
              onCopy={copy}
              onInView={setInView}
            />
          ))}
        </CardGrid>
      )}
    </ToolViewFrame>
  );
}

type CardProps = {
  item: VaultItem;
  entry: CodeEntry | null;
  copied: boolean;
  onOpen: (item: VaultItem) => void;
  onCopy: (item: VaultItem, code: string) => void;
  onInView: (id: string, inView: boolean) => void;
};

/** Redrawn only when its own code or copied mark changes; the style sheet draws its countdown. */
const CodeCard = memo(function CodeCard({ item, entry, copied, onOpen, onCopy, onInView }: CardProps) {
  const payload = payloadOf(item);
  const username = payload?.kind === 'Login' ? payload.value.username : '';
  const code = entry?.code ?? BEFORE_FIRST_ANSWER;
  const countdown = countdownOf(entry);
  // Only the cards in view are asked for their codes, and only they are drawn: a card the view has left is
  // an empty entry of the same height (the grid's rows are all alike), so that hundreds of cards at rest
  // cost the window nothing at each step of the countdown.
  const place = useRef<HTMLLIElement>(null);
  const seen = useInView(place);
  const live = seen === true;
  useEffect(() => {
    if (!live) return undefined;
    onInView(item.id, true);
    return () => onInView(item.id, false);
  }, [item.id, live, onInView]);
  return (
    <OpenableCard ref={place} hollow={seen === false} className="hover:border-live-fill/60" onOpen={() => onOpen(item)}>
      <div className="flex items-start gap-3">
        <span className="flex size-10 shrink-0 items-center justify-center rounded-xl bg-live-fill/15 text-live">
          <KeyRound size={20} aria-hidden />
        </span>
        <div className="min-w-0 flex-1">
          <CardTitle title={item.title} onOpen={() => onOpen(item)} />
          {username && (
            <p title={username} className="truncate text-xs text-fg-muted">
              {username}
            </p>
          )}
        </div>
        <SecondsLeft countdown={countdown} />
      </div>
      {/* The code stays on one line: its size follows the card's width. */}
      <div className="@container flex items-center justify-between gap-3 rounded-xl border border-line bg-page px-4 py-3">
        <span
          data-slot="code"
          className="font-mono text-[clamp(1.25rem,12cqi,1.875rem)] font-extrabold tracking-widest whitespace-nowrap text-live select-all"
          onClick={(event) => event.stopPropagation()}
        >
          {shownCode(code)}
        </span>
        <button
          type="button"
          title="Copiar código de 6 dígitos"
          aria-label={copied ? 'Copiado' : 'Copiar código de 6 dígitos'}
          onClick={(event) => {
            event.stopPropagation();
            onCopy(item, code);
          }}
          className={`shrink-0 rounded-lg p-2 ${copied ? 'bg-live-fill/20 text-live-soft' : 'text-fg-muted hover:bg-glare/5 hover:text-fg'}`}
        >
          {copied ? <Check size={18} aria-hidden /> : <Copy size={18} aria-hidden />}
        </button>
      </div>
      <CountdownBar countdown={countdown} />
    </OpenableCard>
  );
});

/**
 * Where a card's countdown stands: before the first answer, the whole step; for a failure, nothing left;
 * for a code, the style sheet counts the step down by itself (theme.css, `totp-running`), from the wall
 * clock, on which every code turns.
 */
type Countdown = 'waiting' | 'failed' | 'running';
const countdownOf = (entry: CodeEntry | null): Countdown => (entry === null ? 'waiting' : entry.secondsRemaining <= 0 ? 'failed' : 'running');

function SecondsLeft({ countdown }: { countdown: Countdown }) {
  return (
    <span
      data-slot="seconds-left"
      data-countdown={countdown}
      className={`flex shrink-0 items-center gap-1 rounded-full bg-glare/5 px-2 py-0.5 font-mono text-xs ${
        countdown === 'failed' ? 'font-bold text-alert' : 'text-live-soft'
      }`}
    >
      <Clock size={12} aria-hidden />
      {countdown === 'running' ? <span className="totp-seconds" /> : `${countdown === 'waiting' ? STEP_SECONDS : 0}s`}
    </span>
  );
}

/** The share of the step left: full before the first answer, empty for a failure, rose-red in the last seconds. */
function CountdownBar({ countdown }: { countdown: Countdown }) {
  const width = countdown === 'failed' ? '0%' : '100%';
  return (
    <div className="h-1 overflow-hidden rounded-full bg-glare/5" aria-hidden>
      <div
        data-slot="countdown-bar"
        data-countdown={countdown}
        className="relative h-full rounded-full bg-gradient-to-r from-live-fill to-live-bar-end"
        style={{ width }}
      >
        {countdown === 'running' && <div className="totp-bar-urgent absolute inset-0 rounded-full bg-alert-fill" />}
      </div>
    </div>
  );
}
