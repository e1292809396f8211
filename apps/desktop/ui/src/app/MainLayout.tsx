import { useLayoutEffect } from 'react';
import VaultToolDialogs from '../features/dialogs/VaultToolDialogs';
import Dashboard from '../features/vault/Dashboard';
import ItemDetail from '../features/vault/ItemDetail';
import ItemEditor from '../features/vault/ItemEditor';
import ItemList from '../features/vault/ItemList';
import Sidebar from '../features/vault/Sidebar';
import { useVaultSelections } from '../features/vault/useVaultSelections';
import { copyToClipboard } from '../lib/clipboard';
import AuthenticatorView from '../features/tools/AuthenticatorView';
import GeneratorDialog from '../features/tools/GeneratorDialog';
import HealthDialog from '../features/tools/HealthDialog';
import PasskeysView from '../features/tools/PasskeysView';
import UpdateDialog from '../features/update/UpdateDialog';
import { focusStandIn } from '../ui/useDialogFocus';
import type { ShellActions, ShellState } from './shell-types';

type Props = { state: ShellState; actions: ShellActions };

/**
 * The unlocked window: a row of the sidebar and the main area chosen by `state.currentView`
 * (HOME the dashboard, AUTHENTICATOR and PASSKEYS their views, every other view the item list),
 * then the open dialogs in drawing order.
 */
export default function MainLayout({ state, actions }: Props) {
  // Just unlocked: the focus starts on the view's heading (or its list), not on the page's body.
  useLayoutEffect(() => void focusStandIn(), []);
  const { vault, currentView, currentFolder, searchQuery, dialogs } = state;
  const { filteredItems, counts } = useVaultSelections(vault, currentView, currentFolder, searchQuery);

  let mainArea;
  if (currentView === 'HOME') {
    mainArea = (
      <Dashboard
        vault={vault}
        healthIssueCount={counts.healthIssues}
        hasPairedDevice={state.hasPairedDevice}
        onNavigateCategory={actions.selectView}
        onNavigateSpecial={actions.selectView}
        onNewItem={() => actions.newItem(null)}
        onOpenDialog={actions.openDialog}
      />
    );
  } else if (currentView === 'AUTHENTICATOR') {
    mainArea = <AuthenticatorView items={vault.items} onSelectItem={actions.selectItem} onNewTotp={() => actions.newItem('Login')} />;
  } else if (currentView === 'PASSKEYS') {
    mainArea = <PasskeysView items={vault.items} onSelectItem={actions.selectItem} onNewPasskey={() => actions.newItem('Passkey')} />;
  } else {
    mainArea = (
      <ItemList
        items={filteredItems}
        searchQuery={searchQuery}
        searchRef={state.searchRef}
        onSearchChange={actions.setSearchQuery}
        onSelectItem={actions.selectItem}
        onToggleFavorite={actions.toggleFavorite}
        onNewItem={actions.newItem}
        onLockVault={() => void actions.lock()}
        onCopy={copyToClipboard}
      />
    );
  }

  return (
    <div className="flex h-full min-h-0 overflow-hidden bg-page">
      <Sidebar
        currentView={currentView}
        currentFolder={currentFolder}
        itemCounts={counts}
        vaultName={vault.name}
        hasUpdate={state.updateInfo?.has_update}
        onSelectView={actions.selectView}
        onSelectFolder={actions.selectFolder}
        onNewItem={() => actions.newItem(null)}
        onOpenDialog={actions.openDialog}
        onLockVault={() => void actions.lock()}
      />
      {mainArea}
      {state.selectedItem && (
        <ItemDetail
          // A different item opens a fresh detail: hidden passwords, no copied mark, its own TOTP.
          key={state.selectedItem.id}
          item={state.selectedItem}
          onClose={() => actions.selectItem(null)}
          onEdit={actions.editSelectedItem}
          onDelete={() => state.selectedItem && actions.deleteItem(state.selectedItem)}
        />
      )}
      {dialogs.editor && (
        <ItemEditor
          item={state.editingItem}
          initialCategory={state.initialCategory}
          onClose={actions.closeEditor}
          onSave={actions.saveItem}
        />
      )}
      {dialogs.generator && <GeneratorDialog onClose={() => actions.closeDialog('generator')} />}
      {dialogs.health && (
        <HealthDialog items={vault.items} onClose={() => actions.closeDialog('health')} onSelectItem={actions.selectItem} />
      )}
      <VaultToolDialogs state={state} actions={actions} />
      {dialogs.update && <UpdateDialog initialInfo={state.updateInfo} onClose={() => actions.closeDialog('update')} />}
    </div>
  );
}
