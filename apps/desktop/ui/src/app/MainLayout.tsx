import { Lock } from 'lucide-react';
import type { ShellActions, ShellState } from './shell-types';

type Props = { state: ShellState; actions: ShellActions };

/**
 * The unlocked window: a row of the sidebar and the main area chosen by `state.currentView`
 * (HOME the dashboard, AUTHENTICATOR and PASSKEYS their views, every other view the item list),
 * then the open dialogs in drawing order. The vault screens (features/vault) take the marked
 * places; they derive the filtered items and the counts from `state` and report through `actions`.
 */
export default function MainLayout({ state, actions }: Props) {
  return (
    <div className="flex h-full min-h-0 overflow-hidden bg-page">
      <aside data-slot="sidebar" className="flex w-64 shrink-0 flex-col justify-between border-r border-line bg-sidebar">
        <p className="p-4 text-sm font-bold text-fg-strong">{state.vault.name}</p>
        <button
          type="button"
          onClick={() => void actions.lock()}
          className="m-4 flex items-center justify-center gap-2 rounded-xl p-2 text-xs text-fg-muted hover:bg-danger-fill/10 hover:text-danger"
        >
          <Lock size={16} />
          Bloquear Cofre
        </button>
      </aside>
      <main data-slot="main-area" data-view={state.currentView} className="flex min-h-0 min-w-0 flex-1 flex-col" />
    </div>
  );
}
