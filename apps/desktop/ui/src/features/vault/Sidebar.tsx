import { counted } from '../../lib/counted';
import {
  FileUp,
  Fingerprint,
  Grid3x3,
  House,
  Lock,
  Plus,
  Printer,
  RefreshCw,
  Settings,
  ShieldAlert,
  Smartphone,
  Sparkles,
  Star,
  type LucideIcon,
} from 'lucide-react';
import type { ReactNode } from 'react';
import BrandLogo from '../../ui/BrandLogo';
import Pill from './Pill';
import SidebarEntry from './SidebarEntry';
import type { DialogName } from '../../app/shell-types';
import { CATEGORY_LOOK, categoryName, FOLDER_LOOK, FOLDERS } from './look';
import type { FolderFilter, ItemCategory, ItemCounts, View } from './types';

type Props = {
  currentView: View;
  currentFolder: FolderFilter;
  itemCounts: ItemCounts;
  vaultName: string;
  hasUpdate?: boolean;
  onSelectView: (view: View) => void;
  onSelectFolder: (folder: FolderFilter) => void;
  onNewItem: () => void;
  onOpenDialog: (name: DialogName) => void;
  /** The settings button shows only when true (the shell always shows it). */
  showSettings?: boolean;
  onLockVault: () => void;
};

function Group({ heading, children }: { heading: string; children: ReactNode }) {
  return (
    <section className="space-y-1">
      <h3 className="px-3 pb-1 text-[10px] font-bold uppercase tracking-widest text-fg-faint">{heading}</h3>
      {children}
    </section>
  );
}

export default function Sidebar(props: Props) {
  const { currentView: view, currentFolder: folder, itemCounts: counts } = props;
  const viewEntry = (label: string, value: View, icon: LucideIcon, iconClass: string, count: number) => (
    <SidebarEntry
      label={label}
      icon={icon}
      iconClass={iconClass}
      active={view === value}
      right={<Pill mono>{count}</Pill>}
      onClick={() => props.onSelectView(value)}
    />
  );
  const categoryEntry = (category: ItemCategory, count: number) => {
    const { icon, accent } = CATEGORY_LOOK[category];
    return viewEntry(categoryName(category, 'sidebar'), category, icon, accent, count);
  };

  return (
    <aside className="flex h-full w-72 shrink-0 flex-col border-r border-line bg-sidebar">
      <header className="flex shrink-0 items-center gap-3 px-5 pt-5 pb-4">
        <BrandLogo size={36} glow />
        <div className="min-w-0">
          <div className="flex items-center gap-2">
            <span className="text-lg font-extrabold text-fg-strong">Tarvek</span>
            <Pill tone="brand">Zero-Knowledge</Pill>
          </div>
          <div className="mt-1 flex items-center gap-1.5 text-xs text-fg-muted">
            <span className="h-1.5 w-1.5 shrink-0 rounded-full bg-live" aria-hidden />
            <span className="max-w-[140px] truncate">{props.vaultName}</span>
          </div>
        </div>
      </header>

      <div className="shrink-0 px-4 pb-3">
        <button
          type="button"
          onClick={() => props.onNewItem()}
          className="flex w-full items-center justify-center gap-2 rounded-xl bg-gradient-to-r from-brand-from via-brand-via to-brand-from py-2.5 text-sm font-bold text-fg-strong shadow-lg shadow-brand-shadow/40 hover:from-brand-hover-from hover:via-brand-hover-to hover:to-brand-hover-to active:scale-95"
        >
          <Plus size={16} aria-hidden />
          Novo Item
        </button>
      </div>

      <nav className="min-h-0 flex-1 space-y-5 overflow-y-auto px-3 pb-4">
        <Group heading="Visão Geral">
          <SidebarEntry
            label="Principal"
            icon={House}
            iconClass="text-brand"
            active={view === 'HOME'}
            highlight="brand"
            right={<Pill>Bento</Pill>}
            onClick={() => props.onSelectView('HOME')}
          />
          <SidebarEntry
            label="Todas as entradas"
            icon={Grid3x3}
            iconClass="text-info"
            active={view === 'ALL' && folder === 'ALL'}
            right={<Pill mono>{counts.total}</Pill>}
            onClick={() => {
              props.onSelectView('ALL');
              props.onSelectFolder('ALL');
            }}
          />
          {viewEntry('Favoritos', 'FAVORITES', Star, 'text-caution', counts.favorites)}
        </Group>

        <Group heading="Meu Cofre">
          {categoryEntry('Login', counts.logins)}
          {categoryEntry('CreditCard', counts.cards)}
          {categoryEntry('Address', counts.addresses)}
          {categoryEntry('SecureNote', counts.notes)}
          {categoryEntry('Wifi', counts.wifis)}
          <SidebarEntry
            label={categoryName('SecureFile', 'sidebar')}
            icon={CATEGORY_LOOK.SecureFile.icon}
            iconClass={CATEGORY_LOOK.SecureFile.accent}
            right={<Pill>Em breve</Pill>}
            disabledHint="Armazenamento de arquivos desativado temporariamente para preservar a cota do Cloudflare R2"
          />
        </Group>

        <Group heading="Segurança Ativa">
          <SidebarEntry
            label="Autenticador (2FA)"
            icon={Smartphone}
            iconClass="text-live"
            active={view === 'AUTHENTICATOR'}
            highlight="live"
            right={<Pill tone="live" mono>{counts.totps}</Pill>}
            onClick={() => props.onSelectView('AUTHENTICATOR')}
          />
          <SidebarEntry
            label="Chaves de Acesso"
            icon={Fingerprint}
            iconClass="text-brand"
            active={view === 'PASSKEYS'}
            highlight="brand"
            right={<Pill tone="brand" mono>{counts.passkeys}</Pill>}
            onClick={() => props.onSelectView('PASSKEYS')}
          />
          <SidebarEntry
            label="Diagnóstico do Cofre"
            icon={ShieldAlert}
            iconClass="text-alert"
            right={counts.healthIssues > 0 ? <AlertDot count={counts.healthIssues} /> : undefined}
            onClick={() => props.onOpenDialog('health')}
          />
        </Group>

        <Group heading="Pastas da Família">
          {FOLDERS.map((value) => (
            <SidebarEntry
              key={value}
              label={FOLDER_LOOK[value].names.sidebar}
              icon={FOLDER_LOOK[value].icon}
              iconClass={FOLDER_LOOK[value].accent}
              active={folder === value}
              onClick={() => props.onSelectFolder(value)}
            />
          ))}
        </Group>

        <Group heading="Ferramentas Úteis">
          <SidebarEntry label="Gerador de Senhas" icon={Sparkles} iconClass="text-caution" onClick={() => props.onOpenDialog('generator')} />
          <SidebarEntry
            label="Tarvek Connect"
            icon={Smartphone}
            iconClass="text-ok"
            right={<Pill tone="ok">Celular</Pill>}
            onClick={() => props.onOpenDialog('connect')}
          />
          <SidebarEntry label="Kit de Emergência" icon={Printer} iconClass="text-caution" onClick={() => props.onOpenDialog('emergencyKit')} />
          <SidebarEntry label="Importar do Kaspersky" icon={FileUp} iconClass="text-import" onClick={() => props.onOpenDialog('import')} />
          <SidebarEntry
            label="Atualização"
            icon={RefreshCw}
            iconClass="text-ok transition-transform duration-300"
            iconHoverClass="group-hover:rotate-180"
            right={props.hasUpdate ? <Pill tone="ok" pulse>Nova!</Pill> : undefined}
            onClick={() => props.onOpenDialog('update')}
          />
        </Group>
      </nav>

      <footer className="shrink-0 space-y-2 border-t border-line bg-glare/[0.02] px-4 py-3">
        <div className="flex items-center justify-between text-[10px]">
          <span className="font-mono text-fg-faint">Tarvek Zero-Knowledge</span>
          <span className="flex items-center gap-1 font-semibold text-ok">
            <span className="h-1.5 w-1.5 rounded-full bg-ok" aria-hidden />
            Ativo
          </span>
        </div>
        {props.showSettings !== false && (
          <button
            type="button"
            onClick={() => props.onOpenDialog('settings')}
            className="flex w-full items-center justify-between rounded-xl px-3 py-2 text-sm text-fg-muted hover:bg-glare/5 hover:text-fg"
          >
            <span className="flex items-center gap-3">
              <Settings size={16} aria-hidden />
              Configurações
            </span>
            <span className="text-[10px] text-fg-faint">Segurança</span>
          </button>
        )}
        <button
          type="button"
          onClick={() => props.onLockVault()}
          className="flex w-full items-center justify-center gap-2 rounded-xl px-3 py-2 text-sm text-fg-muted hover:bg-alert-fill/10 hover:text-alert"
        >
          <Lock size={16} aria-hidden />
          Bloquear Cofre
        </button>
      </footer>
    </aside>
  );
}

function AlertDot({ count }: { count: number }) {
  const attention = `${counted(count, 'senha precisa', 'senhas precisam')} de atenção`;
  return (
    <span className="relative flex h-2.5 w-2.5" role="img" aria-label={attention} title={attention}>
      <span className="absolute inline-flex h-full w-full animate-ping rounded-full bg-alert opacity-75" />
      <span className="relative inline-flex h-2.5 w-2.5 rounded-full bg-alert-fill" />
    </span>
  );
}
