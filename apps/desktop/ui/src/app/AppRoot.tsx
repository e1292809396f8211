import { useCallback, useEffect, useMemo, useRef } from 'react';
import type { Vault } from '../api/types';
import { useVaultApi } from '../api/VaultApiProvider';
import UnlockScreen from '../features/unlock/UnlockScreen';
import { errorText } from '../lib/error-text';
import { readAutoLockMinutes } from '../lib/preferences';
import { useLatestReducer } from '../lib/useLatestReducer';
import LiveAnnouncer from '../ui/LiveAnnouncer';
import Toast from '../ui/Toast';
import BridgeMissingScreen from './BridgeMissingScreen';
import { mergeImport, type ItemChange } from './item-changes';
import LoadingScreen from './LoadingScreen';
import LockScreenDialogs from './LockScreenDialogs';
import MainLayout from './MainLayout';
import { CLIPBOARD_CLEARED, DELETE_CONFIRMATION, PAIRING_DONE, PHONE_AUTHORISED, PHONE_UNLOCKED, importedNotice, saveFailedNotice } from './notices';
import { initialShell, shellReducer } from './shell-state';
import type { DialogName, ShellActions, ShellState } from './shell-types';
import { useClipboardClear } from './useClipboardClear';
import { useIdleLock } from './useIdleLock';
import { useLockShortcut } from './useLockShortcut';
import { useNotice } from './useNotice';
import { useSearchShortcut } from './useSearchShortcut';
import { useVaultSaver } from './useVaultSaver';

/** The page shell: owns the state several screens share and is the only place that changes the vault. */
export default function AppRoot() {
  const api = useVaultApi();
  const [state, dispatch, latest] = useLatestReducer(shellReducer, () => initialShell(api.isConnected(), readAutoLockMinutes()));
  const { connected } = state;
  const searchRef = useRef<HTMLInputElement | null>(null);
  const notice = useNotice();
  const showNotice = notice.show;

  const saver = useVaultSaver(api, {
    onFailed: (error) => dispatch({ type: 'saveFailed', text: errorText(error) || 'Falha desconhecida' }),
    onSaved: () => dispatch({ type: 'saved' }),
  });

  useEffect(() => {
    if (!connected) return;
    let stale = false;
    api.checkAppUpdate().then(
      (info) => !stale && dispatch({ type: 'updateChecked', info }),
      (error: unknown) => console.error('Verificação silenciosa de atualização:', error),
    );
    api.checkVaultExists().then(
      (exists) => !stale && dispatch({ type: 'vaultChecked', exists }),
      (error: unknown) => {
        console.error('Erro ao verificar existência do cofre:', error);
        if (!stale) dispatch({ type: 'vaultChecked', exists: null });
      },
    );
    api.hasPairedDevice().then(
      (device) => !stale && dispatch({ type: 'pairedDeviceKnown', paired: device !== null }),
      () => undefined,
    );
    return () => {
      stale = true;
    };
  }, [api, connected, dispatch]);

  // Every change: shown at once, then the whole vault goes to the backend.
  const storeItems = useCallback(
    (change: ItemChange) => {
      const before = latest.current.vault;
      dispatch({ type: 'itemsChanged', change });
      const after = latest.current.vault;
      if (after && after !== before) saver.save(after);
    },
    [dispatch, latest, saver],
  );

  const lock = useCallback(async () => {
    const { vault, openings } = latest.current;
    if (!vault) return;
    // The page leaves the vault at once, whatever is still on its way to the backend.
    dispatch({ type: 'locked' });
    // Saves still queued must reach the backend before it forgets the key; a save that fails
    // still lets the lock follow. Once the vault was opened again, the backend is the new page's.
    await saver.flush();
    if (latest.current.openings === openings) await api.lockVault();
  }, [api, dispatch, latest, saver]);

  const unlocked = useCallback((opened: Vault) => dispatch({ type: 'unlocked', vault: opened }), [dispatch]);

  const setDialog = useCallback(
    (name: DialogName, open: boolean) => dispatch({ type: 'dialogSet', name, open }),
    [dispatch],
  );

  const unlockedNow = state.vault !== null;
  useIdleLock(unlockedNow, state.autoLockMinutes, () => void lock());
  useLockShortcut(unlockedNow, () => void lock());
  useClipboardClear(() => showNotice(CLIPBOARD_CLEARED, 3000));
  useSearchShortcut(() => dispatch({ type: 'searchShortcut' }), searchRef);

  const actions = useMemo<ShellActions>(
    () => ({
      selectView: (view) => dispatch({ type: 'viewSelected', view }),
      selectFolder: (folder) => dispatch({ type: 'folderSelected', folder }),
      setSearchQuery: (text) => dispatch({ type: 'searchChanged', text }),
      selectItem: (item) => dispatch({ type: 'itemSelected', item }),
      newItem: (category) => dispatch({ type: 'newItem', category }),
      editSelectedItem: () => dispatch({ type: 'editSelected' }),
      closeEditor: () => dispatch({ type: 'editorClosed' }),
      saveItem: (item) => {
        if (!latest.current.vault) return;
        storeItems({ kind: 'save', item });
        dispatch({ type: 'editorClosed' });
      },
      toggleFavorite: (item) => storeItems({ kind: 'toggleFavorite', id: item.id, now: new Date() }),
      deleteItem: (item) => {
        if (!latest.current.vault || !window.confirm(DELETE_CONFIRMATION)) return;
        storeItems({ kind: 'delete', id: item.id });
        dispatch({ type: 'itemSelected', item: null });
      },
      importDone: (count, imported) => {
        dispatch({ type: 'importDone', vault: imported });
        showNotice(importedNotice(count), 4000);
      },
      importExport: async (content, targetFolder) => {
        // A save still queued would land after the import and drop the imported items.
        await saver.flush();
        dispatch({ type: 'importStarted' });
        const token = latest.current.importsStarted;
        try {
          const result = await api.importKaspersky(content, targetFolder);
          const changes = latest.current.imports.find((r) => r.token === token)?.changes ?? [];
          const merged = mergeImport(result, changes);
          if (merged !== result && latest.current.vault) saver.save(merged.vault);
          return merged;
        } finally {
          dispatch({ type: 'importEnded', token });
        }
      },
      openDialog: (name) => setDialog(name, true),
      closeDialog: (name) => setDialog(name, false),
      openConnectFromSettings: () => {
        setDialog('settings', false);
        setDialog('connect', true);
      },
      changeAutoLock: (minutes) => dispatch({ type: 'autoLockChanged', minutes }),
      pairingDone: () => {
        setDialog('connect', false);
        dispatch({ type: 'pairedDeviceKnown', paired: true });
        showNotice(PAIRING_DONE);
      },
      unpaired: () => dispatch({ type: 'pairedDeviceKnown', paired: false }),
      lock,
    }),
    [api, dispatch, latest, lock, saver, setDialog, showNotice, storeItems],
  );

  // Phone unlock from the lock screen's phone dialog.
  const phoneUnlocked = useCallback(
    (opened: Vault | null) => {
      setDialog('connect', false);
      if (opened) {
        unlocked(opened);
        showNotice(PHONE_UNLOCKED);
      } else {
        showNotice(PHONE_AUTHORISED);
      }
    },
    [setDialog, showNotice, unlocked],
  );

  const { vault, dialogs } = state;
  let screen;
  if (!connected) {
    screen = <BridgeMissingScreen />;
  } else if (state.loading) {
    screen = <LoadingScreen />;
  } else if (!vault) {
    screen = (
      <>
        <UnlockScreen
          isNewUser={state.isNewUser}
          onUnlocked={unlocked}
          onOpenConnect={() => setDialog('connect', true)}
          onOpenUpdate={() => setDialog('update', true)}
        />
        <LockScreenDialogs
          connectOpen={dialogs.connect}
          updateOpen={dialogs.update}
          updateInfo={state.updateInfo}
          onCloseConnect={() => setDialog('connect', false)}
          onCloseUpdate={() => setDialog('update', false)}
          onPhoneUnlocked={phoneUnlocked}
        />
      </>
    );
  } else {
    const layout: ShellState = {
      vault,
      hasPairedDevice: state.hasPairedDevice,
      selectedItem: state.selectedItem,
      editingItem: state.editingItem,
      initialCategory: state.initialCategory,
      dialogs,
      updateInfo: state.updateInfo,
      autoLockMinutes: state.autoLockMinutes,
      currentView: state.currentView,
      currentFolder: state.currentFolder,
      searchQuery: state.searchQuery,
      searchRef,
    };
    screen = (
      <>
        <MainLayout state={layout} actions={actions} />
        {/* Starts right of the sidebar (w-72), so a long notice never covers "Bloquear Cofre". */}
        <div className="pointer-events-none fixed right-6 bottom-6 left-[19.5rem] z-[60] flex flex-col items-end gap-2">
          {state.saveError !== null && <Toast tone="danger" text={saveFailedNotice(state.saveError)} />}
          {notice.text !== null && <Toast key={notice.serial} text={notice.text} />}
        </div>
      </>
    );
  }
  return (
    <div className="h-screen overflow-hidden bg-page text-fg">
      {screen}
      <LiveAnnouncer />
    </div>
  );
}
