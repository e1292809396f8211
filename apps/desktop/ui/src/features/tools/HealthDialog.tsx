import {
  ArrowRight,
  CircleCheckBig,
  Flame,
  KeyRound,
  RefreshCw,
  Search,
  Shield,
  ShieldCheck,
  TriangleExclamationPoint,
  type LucideIcon,
} from 'lucide-react';
import { useMemo, type ReactNode } from 'react';
import { useVaultApi } from '../../api/VaultApiProvider';
import ModalFrame from '../../ui/ModalFrame';
import type { VaultItem } from '../vault/types';
import { brazilianCount, healthReport } from './health';
import { useBreachCheck } from './useBreachCheck';

type Props = {
  items: VaultItem[];
  onClose: () => void;
  onSelectItem: (item: VaultItem) => void;
};

const ROWS_SHOWN = 3;

/** Rates the logins' passwords and, on request, checks them against public breaches. */
export default function HealthDialog({ items, onClose, onSelectItem }: Props) {
  const api = useVaultApi();
  const report = useMemo(() => healthReport(items), [items]);
  const breach = useBreachCheck(report.logins, api.lookUpPasswordBreach);
  const open = (item: VaultItem) => {
    onClose();
    onSelectItem(item);
  };

  return (
    <ModalFrame
      icon={ShieldCheck}
      iconTileClassName="bg-alert-fill/15 text-alert"
      title="Saúde de Segurança da Casa"
      subtitle="Auditoria inteligente sem termos complicados"
      onClose={onClose}
      limitHeight
    >
      <div className="space-y-5">
        <section aria-label="Nível de Proteção da Casa" className="flex items-center justify-between rounded-2xl border border-line bg-page p-5">
          <div>
            <p className="text-[10px] font-bold tracking-widest text-fg-faint uppercase">Nível de Proteção da Casa</p>
            <p className="mt-1 flex items-baseline gap-3">
              <span data-slot="score" className="text-5xl font-extrabold text-ok">
                {report.score}%
              </span>
              <span data-slot="verdict" className="text-xs text-fg-muted">
                {report.verdict}
              </span>
            </p>
          </div>
          <span className="flex size-14 items-center justify-center rounded-2xl bg-ok-fill/15 text-ok">
            <ShieldCheck size={30} aria-hidden />
          </span>
        </section>

        <section aria-label="Monitor de Vazamentos na Internet" className="space-y-3 rounded-2xl border border-line bg-field p-4">
          <div className="flex items-start justify-between gap-3">
            <div>
              <h3 className="flex items-center gap-1.5 text-xs font-bold tracking-wide text-fg-soft uppercase">
                <Flame size={14} className="text-alert" aria-hidden />
                Monitor de Vazamentos na Internet
              </h3>
              <p className="mt-1 text-xs text-fg-muted">
                Checagem zero-knowledge via Have I Been Pwned (suas senhas nunca saem da máquina).
              </p>
            </div>
            <button
              type="button"
              disabled={breach.running}
              onClick={breach.run}
              className="btn-secondary flex shrink-0 items-center gap-1.5 px-3 py-2 text-xs font-bold disabled:cursor-not-allowed disabled:opacity-50"
            >
              {breach.running ? (
                <>
                  <RefreshCw size={14} className="animate-spin" aria-hidden />
                  Verificando...
                </>
              ) : (
                <>
                  <Search size={14} aria-hidden />
                  Verificar Agora
                </>
              )}
            </button>
          </div>
          {breach.done && (
            <BreachOutcomeBlock results={breach.results} unchecked={breach.unchecked} onOpen={open} />
          )}
        </section>

        {report.short.length > 0 && (
          <IssueSection
            icon={TriangleExclamationPoint}
            headingClassName="text-alert"
            heading={`Senhas Curtas ou Fáceis de Adivinhar (${report.short.length})`}
            items={report.short}
            action="Fortalecer com 1 clique"
            actionClassName="text-alert"
            onOpen={open}
          />
        )}
        {report.repeated.length > 0 && (
          <IssueSection
            icon={KeyRound}
            headingClassName="text-caution"
            heading={`Senhas Repetidas (${report.repeated.length})`}
            line="Usar a mesma senha em vários sites é arriscado porque, se um vazar, todos ficam expostos."
            items={report.repeated}
            action="Trocar"
            actionClassName="text-caution"
            onOpen={open}
          />
        )}
        {report.withoutSecondFactor.length > 0 && (
          <IssueSection
            icon={Shield}
            headingClassName="text-info"
            heading={`Contas sem 2FA / Duas Etapas (${report.withoutSecondFactor.length})`}
            line="Ativar códigos de duas etapas adiciona uma camada essencial de proteção."
            items={report.withoutSecondFactor}
            action="Configurar 2FA"
            actionClassName="text-info"
            onOpen={open}
          />
        )}
        {report.short.length === 0 && report.repeated.length === 0 && (
          <section className="flex flex-col items-center gap-2 py-4 text-center">
            <CircleCheckBig size={48} className="text-ok" aria-hidden />
            <h3 className="text-base font-bold text-fg-strong">Parabéns! Suas senhas estão ótimas.</h3>
            <p className="text-xs text-fg-muted">Nenhuma senha fraca ou repetida foi encontrada no seu cofre.</p>
          </section>
        )}
      </div>
    </ModalFrame>
  );
}

type OutcomeProps = {
  results: { item: VaultItem; count: number }[];
  unchecked: number;
  onOpen: (item: VaultItem) => void;
};

function BreachOutcomeBlock({ results, unchecked, onOpen }: OutcomeProps) {
  // "No leaks" is claimed only when every password was actually checked.
  const notChecked = unchecked > 0 && (
    <p role="status" className="flex items-center gap-2 rounded-xl bg-caution-fill/10 px-3 py-2 text-xs font-semibold text-caution-soft">
      <TriangleExclamationPoint size={16} aria-hidden />
      Não foi possível verificar {unchecked} senha(s). Verifique sua conexão e tente novamente.
    </p>
  );
  if (results.length === 0) {
    return (
      notChecked || (
        <p role="status" className="flex items-center gap-2 rounded-xl bg-ok-fill/10 px-3 py-2 text-xs font-semibold text-ok-soft">
          <CircleCheckBig size={16} aria-hidden />
          Nenhuma senha sua apareceu em vazamentos conhecidos da internet!
        </p>
      )
    );
  }
  return (
    <div className="space-y-2">
      {notChecked}
      <h4 className="flex items-center gap-1.5 text-xs font-bold tracking-wide text-alert uppercase">
        <TriangleExclamationPoint size={14} aria-hidden />
        {results.length} Senha(s) Comprometida(s) Encontrada(s)!
      </h4>
      <ul className="space-y-2">
        {results.map(({ item, count }, index) => (
          <li key={`${index}:${item.id}`}>
            <IssueRow
              item={item}
              detail={`Vazada ${brazilianCount(count)} vezes na internet!`}
              action="Trocar Urgente"
              actionClassName="text-alert-soft"
              rowClassName="border-alert-fill/30 bg-alert-fill/10 hover:bg-alert-fill/15"
              onOpen={onOpen}
            />
          </li>
        ))}
      </ul>
    </div>
  );
}

type SectionProps = {
  icon: LucideIcon;
  heading: string;
  headingClassName: string;
  line?: string;
  items: VaultItem[];
  action: string;
  actionClassName: string;
  onOpen: (item: VaultItem) => void;
};

function IssueSection(props: SectionProps) {
  const Icon = props.icon;
  return (
    <section aria-label={props.heading} className="space-y-2">
      <h3 className={`flex items-center gap-1.5 text-xs font-bold tracking-wide uppercase ${props.headingClassName}`}>
        <Icon size={14} aria-hidden />
        {props.heading}
      </h3>
      {props.line && <p className="text-xs text-fg-muted">{props.line}</p>}
      <ul className="space-y-2">
        {props.items.slice(0, ROWS_SHOWN).map((item, index) => (
          <li key={`${index}:${item.id}`}>
            <IssueRow
              item={item}
              action={props.action}
              actionClassName={props.actionClassName}
              rowClassName="border-line bg-field hover:bg-surface-raised"
              onOpen={props.onOpen}
            />
          </li>
        ))}
      </ul>
    </section>
  );
}

type RowProps = {
  item: VaultItem;
  detail?: ReactNode;
  action: string;
  actionClassName: string;
  rowClassName: string;
  onOpen: (item: VaultItem) => void;
};

function IssueRow({ item, detail, action, actionClassName, rowClassName, onOpen }: RowProps) {
  return (
    <button
      type="button"
      onClick={() => onOpen(item)}
      className={`flex w-full items-center justify-between gap-3 rounded-xl border px-3 py-2.5 text-left ${rowClassName}`}
    >
      <span className="min-w-0">
        <span className="block truncate text-sm font-semibold text-fg-strong">{item.title}</span>
        {detail && <span className="block text-xs text-alert-soft">{detail}</span>}
      </span>
      <span className={`flex shrink-0 items-center gap-1 text-xs font-bold ${actionClassName}`}>
        {action}
        <ArrowRight size={14} aria-hidden />
      </span>
    </button>
  );
}
