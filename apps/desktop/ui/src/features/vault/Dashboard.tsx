import {
  FileUp,
  Printer,
  Puzzle,
  ShieldAlert,
  ShieldCheck,
  SlidersVertical,
  Smartphone,
  Sparkles,
} from 'lucide-react';
import type { DialogName } from '../../app/shell-types';
import { counted } from '../../lib/counted';
import { useMemo } from 'react';
import BrandLogo from '../../ui/BrandLogo';
import DashboardHighlights from './DashboardHighlights';
import DashboardTile from './DashboardTile';
import { CATEGORY_LOOK, categoryName } from './look';
import { hasTotpSecret } from './select';
import type { ItemCategory, Vault } from './types';

type Props = {
  vault: Vault;
  healthIssueCount: number;
  hasPairedDevice: boolean;
  onNavigateCategory: (category: ItemCategory) => void;
  onNavigateSpecial: (view: 'AUTHENTICATOR' | 'PASSKEYS') => void;
  onNewItem: () => void;
  onOpenDialog: (name: DialogName) => void;
};

/** The category tiles, in order, with the line under each title. */
const CATEGORY_TILES: Array<{ category: ItemCategory; line: (count: number) => string }> = [
  { category: 'Login', line: (n) => counted(n, 'salvo', 'salvos') },
  { category: 'CreditCard', line: (n) => counted(n, 'cadastrado', 'cadastrados') },
  { category: 'Address', line: (n) => `${n} para compras` },
  { category: 'SecureNote', line: (n) => counted(n, 'anotação', 'anotações') },
  { category: 'Wifi', line: (n) => counted(n, 'rede', 'redes') },
];

export default function Dashboard(props: Props) {
  const { vault, healthIssueCount: issues } = props;
  const items = vault.items;
  // One pass over a large vault for every figure shown, and again only when the items change.
  const tally = useMemo(() => {
    const byCategory = new Map<ItemCategory, number>();
    let totps = 0;
    for (const item of items) {
      byCategory.set(item.category, (byCategory.get(item.category) ?? 0) + 1);
      if (hasTotpSecret(item)) totps += 1;
    }
    return { byCategory, totps };
  }, [items]);
  const count = (category: ItemCategory) => tally.byCategory.get(category) ?? 0;

  // Breakpoints follow this pane's width (a container), not the window's: the sidebar takes 18 rem.
  return (
    <main className="@container min-h-0 min-w-0 flex-1 overflow-y-auto bg-canvas">
      <header className="border-b border-line bg-gradient-to-b from-glare/[0.03] to-transparent">
        <div className="mx-auto flex max-w-6xl flex-col gap-4 px-8 py-6 @3xl:flex-row @3xl:items-center @3xl:justify-between">
          <div className="flex items-start gap-4">
            <BrandLogo size={44} glow />
            <div className="min-w-0 space-y-1">
              <span className="inline-flex items-center gap-1.5 rounded-full bg-brand-fill/15 px-2.5 py-0.5 text-[11px] font-semibold text-brand-soft">
                <ShieldCheck size={12} className="text-live" aria-hidden />
                Cofre Soberano • Zero-Knowledge Local
              </span>
              <h1 tabIndex={-1} data-focus-fallback="1" className="text-2xl font-extrabold text-fg-strong outline-none">
                Painel Principal{' '}
                <span className="font-mono text-xs font-normal text-fg-muted">({vault.name})</span>
              </h1>
              <p className="text-sm text-fg-muted">
                Suas senhas, autenticadores 2FA e chaves de acesso com proteção criptográfica soberana e custo zero de
                servidor.
              </p>
            </div>
          </div>
          <div className="flex shrink-0 gap-2">
            <button
              type="button"
              onClick={() => props.onOpenDialog('generator')}
              className="flex items-center gap-2 rounded-xl border border-line-strong bg-surface-raised px-4 py-2 text-xs font-semibold text-fg hover:bg-glare/10"
            >
              <Sparkles size={16} className="text-caution" aria-hidden />
              Gerador
            </button>
            <button
              type="button"
              onClick={() => props.onNewItem()}
              className="rounded-xl bg-gradient-to-r from-brand-from via-brand-via to-brand-from px-4 py-2 text-xs font-bold text-fg-strong shadow-lg shadow-brand-shadow/40 hover:from-brand-hover-from hover:via-brand-hover-to hover:to-brand-hover-to active:scale-95"
            >
              + Novo Registro
            </button>
          </div>
        </div>
      </header>

      <div className="mx-auto max-w-6xl space-y-8 px-8 py-6">
        <DashboardHighlights
          itemCount={items.length}
          totpCount={tally.totps}
          passkeyCount={count('Passkey')}
          healthIssueCount={issues}
          hasPairedDevice={props.hasPairedDevice}
          onOpenDialog={props.onOpenDialog}
          onNavigateSpecial={props.onNavigateSpecial}
        />

        <section>
          <div className="mb-3 flex items-center justify-between">
            <h2 className="font-mono text-[11px] font-bold uppercase tracking-widest text-fg-faint">Categorias do Cofre</h2>
            <span className="text-[11px] text-fg-faint">Clique para navegar</span>
          </div>
          <div className="grid grid-cols-1 gap-3 @lg:grid-cols-2 @5xl:grid-cols-4">
            {CATEGORY_TILES.map(({ category, line }) => {
              const look = CATEGORY_LOOK[category];
              const { tone, hoverBorder } = look.tile ?? { tone: look.accent, hoverBorder: '' };
              return (
                <DashboardTile
                  key={category}
                  title={categoryName(category, 'tile')}
                  line={line(count(category))}
                  icon={look.icon}
                  tone={tone}
                  hoverBorder={hoverBorder}
                  onClick={() => props.onNavigateCategory(category)}
                />
              );
            })}
            <DashboardTile title="Diagnóstico de Senhas" line={issues === 0 ? 'Tudo seguro' : counted(issues, 'alerta', 'alertas')} icon={ShieldAlert} tone="text-alert bg-alert-fill/10" hoverBorder="hover:border-alert-fill/50" onClick={() => props.onOpenDialog('health')} />
            <DashboardTile title="Kit de Emergência" line="Backup Físico" icon={Printer} tone="text-caution bg-caution-fill/10" hoverBorder="hover:border-caution-fill/50" onClick={() => props.onOpenDialog('emergencyKit')} />
            <DashboardTile title="Configurações" line="Bloqueio & Dados" icon={SlidersVertical} tone="text-brand bg-brand-fill/10" hoverBorder="hover:border-brand-fill/50" onClick={() => props.onOpenDialog('settings')} />
          </div>
        </section>

        <section className="rounded-2xl border border-line bg-surface/40 p-6">
          <h2 className="text-base font-bold text-fg-strong">Recursos e Integrações Rápidas</h2>
          <p className="mt-1 text-xs text-fg-muted">
            Conecte o seu navegador e celular para preenchimento com 1 clique e biometria.
          </p>
          <div className="mt-4 grid grid-cols-1 gap-3 @5xl:grid-cols-3">
            <DashboardTile title="Extensão Chrome / Edge" line="Autopreenchimento inteligente nos sites." icon={Puzzle} tone="text-brand bg-brand-fill/10" hoverBorder="hover:border-brand-fill/50" onClick={() => props.onOpenDialog('extensionGuide')} />
            <DashboardTile title="Tarvek Connect (Wi-Fi)" line="Desbloqueie no PC usando Face ID / digital do celular." icon={Smartphone} tone="text-live bg-live-fill/10" hoverBorder="hover:border-live-fill/50" onClick={() => props.onOpenDialog('connect')} />
            <DashboardTile title="Importar do Kaspersky" line="Migre contas, cartões, endereços e notas com 1 clique." icon={FileUp} tone="text-import bg-import-fill/10" hoverBorder="hover:border-import-fill/50" onClick={() => props.onOpenDialog('import')} />
          </div>
        </section>
      </div>
    </main>
  );
}
