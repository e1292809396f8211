import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { ItemCategory, UpdateInfo, Vault, VaultItem } from '../api/types';
import { useVaultApi } from '../api/VaultApiProvider';
import UnlockScreen from '../features/unlock/UnlockScreen';
import { errorText } from '../lib/error-text';
import { readAutoLockMinutes } from '../lib/preferences';
import Toast from '../ui/Toast';
import BridgeMissingScreen from './BridgeMissingScreen';
import LoadingScreen from './LoadingScreen';
import LockScreenDialogs from './LockScreenDialogs';
import MainLayout from './MainLayout';
import { CLIPBOARD_CLEARED, DELETE_CONFIRMATION, PAIRING_DONE, PHONE_AUTHORISED, PHONE_UNLOCKED, importedNotice, saveFailedNotice } from './notices';
import { DIALOGS, type DialogFlags, type DialogName, type FolderFilter, type ShellActions, type ShellState, type ViewId } from './shell-types';
import { useClipboardClear } from './useClipboardClear';
import { useIdleLock } from './useIdleLock';
import { useLockShortcut } from './useLockShortcut';
import { useNotice } from './useNotice';
import { useSearchShortcut } from './useSearchShortcut';
import { useVaultSaver } from './useVaultSaver';

const closedDialogs = (): DialogFlags =>
  Object.fromEntries(DIALOGS.map((name) => [name, false])) as DialogFlags;

const LIST_LESS_VIEWS = new Set<ViewId>(['HOME', 'AUTHENTICATOR', 'PASSKEYS']);

type ItemsChange = (items: VaultItem[]) => VaultItem[];

/** The page shell: owns the state several screens share and is the only place that changes the vault. */
export default function AppRoot() {
  const api = useVaultApi();
  const [connected] = useState(() => api.isConnected());

  const [vault, setVault] = useState<Vault | null>(null);
  const vaultRef = useRef<Vault | null>(null);
  const [isUnlocked, setIsUnlocked] = useState(false);
  const [isNewUser, setIsNewUser] = useState(false);
  const [isLoading, setIsLoading] = useState(true);
  const [hasPairedDevice, setHasPairedDevice] = useState(false);
  const [selectedItem, setSelectedItem] = useState<VaultItem | null>(null);
  // Read by the edit action through a ref, so the actions need not be rebuilt for every selection.
  const selectedItemRef = useRef<VaultItem | null>(null);
  selectedItemRef.current = selectedItem;
  const [editingItem, setEditingItem] = useState<VaultItem | null>(null);
  const [initialCategory, setInitialCategory] = useState<ItemCategory | null>(null);
  const [dialogs, setDialogs] = useState<DialogFlags>(closedDialogs);
  const [updateInfo, setUpdateInfo] = useState<UpdateInfo | null>(null);
  const [autoLockMinutes, setAutoLockMinutes] = useState(() => readAutoLockMinutes());
  const [currentView, setCurrentView] = useState<ViewId>('HOME');
  const [currentFolder, setCurrentFolder] = useState<FolderFilter>('ALL');
  const [searchQuery, setSearchQuery] = useState('');
  const [saveError, setSaveError] = useState<string | null>(null);
  const searchRef = useRef<HTMLInputElement | null>(null);
  const notice = useNotice();
  const showNotice = notice.show;
  // Counts unlocks, so a lock still waiting for its saves knows when the vault was opened again.
  const openings = useRef(0);
  // The changes made while an import runs, carried over into the vault the import answers.
  const changesDuringImport = useRef<ItemsChange[] | null>(null);

  const saver = useVaultSaver(api, {
    onFailed: (error) => setSaveError(errorText(error) || 'Falha desconhecida'),
    onSaved: () => setSaveError(null),
  });

  const holdVault = useCallback((next: Vault | null) => {
    vaultRef.current = next;
    setVault(next);
  }, []);

  useEffect(() => {
    if (!connected) return;
    let stale = false;
    api.checkAppUpdate().then(
      (info) => !stale && setUpdateInfo(info),
      (error: unknown) => console.error('Verificação silenciosa de atualização:', error),
    );
    api
      .checkVaultExists()
      .then(
        (exists) => !stale && setIsNewUser(!exists),
        (error: unknown) => console.error('Erro ao verificar existência do cofre:', error),
      )
      .finally(() => !stale && setIsLoading(false));
    api.hasPairedDevice().then(
      (device) => !stale && setHasPairedDevice(device !== null),
      () => undefined,
    );
    return () => {
      stale = true;
    };
  }, [api, connected]);

  // Every change: shown at once, then the whole vault goes to the backend.
  const storeItems = useCallback(
    (change: ItemsChange) => {
      const current = vaultRef.current;
      if (!current) return;
      changesDuringImport.current?.push(change);
      const next = { ...current, items: change(current.items) };
      holdVault(next);
      saver.save(next);
    },
    [holdVault, saver],
  );

  const lock = useCallback(async () => {
    if (!vaultRef.current) return;
    // The page leaves the vault at once, whatever is still on its way to the backend.
    const opening = openings.current;
    setIsUnlocked(false);
    holdVault(null);
    setSelectedItem(null);
    setEditingItem(null);
    // An editor left open would come back without its item.
    setDialogs((flags) => (flags.editor ? { ...flags, editor: false } : flags));
    setInitialCategory(null);
    setCurrentView('HOME');
    // Saves still queued must reach the backend before it forgets the key; a save that fails
    // still lets the lock follow. Once the vault was opened again, the backend is the new page's.
    await saver.flush();
    if (openings.current === opening) await api.lockVault();
  }, [api, holdVault, saver]);

  const unlocked = useCallback(
    (opened: Vault) => {
      openings.current += 1;
      holdVault(opened);
      setIsUnlocked(true);
      setIsNewUser(false);
    },
    [holdVault],
  );

  const setDialog = useCallback((name: DialogName, open: boolean) => {
    setDialogs((flags) => (flags[name] === open ? flags : { ...flags, [name]: open }));
  }, []);

  useIdleLock(isUnlocked, autoLockMinutes, () => void lock());
  useLockShortcut(isUnlocked, () => void lock());
  useClipboardClear(() => showNotice(CLIPBOARD_CLEARED, 3000));
  useSearchShortcut(() => setCurrentView((view) => (LIST_LESS_VIEWS.has(view) ? 'ALL' : view)), searchRef);

  const actions = useMemo<ShellActions>(
    () => ({
      selectView: (view) => {
        setCurrentView(view);
        setSearchQuery('');
      },
      selectFolder: setCurrentFolder,
      setSearchQuery,
      selectItem: setSelectedItem,
      newItem: (category) => {
        setEditingItem(null);
        setInitialCategory(category);
        setDialog('editor', true);
      },
      editSelectedItem: () => {
        setEditingItem(selectedItemRef.current);
        setSelectedItem(null);
        setDialog('editor', true);
      },
      closeEditor: () => {
        // An editor left open would come back without its item.
    setDialogs((flags) => (flags.editor ? { ...flags, editor: false } : flags));
    setInitialCategory(null);
        setEditingItem(null);
        setInitialCategory(null);
      },
      saveItem: (item) => {
        if (!vaultRef.current) return;
        storeItems((items) =>
          items.some((i) => i.id === item.id) ? items.map((i) => (i.id === item.id ? item : i)) : [item, ...items],
        );
        // An editor left open would come back without its item.
    setDialogs((flags) => (flags.editor ? { ...flags, editor: false } : flags));
    setInitialCategory(null);
        setEditingItem(null);
      },
      toggleFavorite: (item) => {
        const at = new Date().toISOString();
        storeItems((items) => items.map((i) => (i.id === item.id ? { ...i, favorite: !i.favorite, updated_at: at } : i)));
      },
      deleteItem: (item) => {
        if (!vaultRef.current || !window.confirm(DELETE_CONFIRMATION)) return;
        storeItems((items) => items.filter((i) => i.id !== item.id));
        setSelectedItem(null);
      },
      importDone: (count, imported) => {
        setDialog('import', false);
        // An import that finishes after a lock leaves the locked page without a vault.
        if (imported && vaultRef.current) holdVault(imported);
        showNotice(importedNotice(count), 4000);
      },
      importExport: async (content, targetFolder) => {
        // A save still queued would land after the import and drop the imported items.
        await saver.flush();
        const changes: ItemsChange[] = [];
        changesDuringImport.current = changes;
        try {
          const result = await api.importKaspersky(content, targetFolder);
          if (result.count === 0 || changes.length === 0) return result;
          // Saves of those changes reached the backend after the import, without its items.
          const merged = changes.reduce((v, change) => ({ ...v, items: change(v.items) }), result.vault);
          if (vaultRef.current) saver.save(merged);
          return { ...result, vault: merged };
        } finally {
          if (changesDuringImport.current === changes) changesDuringImport.current = null;
        }
      },
      openDialog: (name) => setDialog(name, true),
      closeDialog: (name) => setDialog(name, false),
      openConnectFromSettings: () => {
        setDialog('settings', false);
        setDialog('connect', true);
      },
      changeAutoLock: setAutoLockMinutes,
      pairingDone: () => {
        setDialog('connect', false);
        setHasPairedDevice(true);
        showNotice(PAIRING_DONE);
      },
      unpaired: () => setHasPairedDevice(false),
      lock,
    }),
    [api, holdVault, lock, saver, setDialog, showNotice, storeItems],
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

  let screen;
  if (!connected) {
    screen = <BridgeMissingScreen />;
  } else if (isLoading) {
    screen = <LoadingScreen />;
  } else if (!isUnlocked || !vault) {
    screen = (
      <>
        <UnlockScreen
          isNewUser={isNewUser}
          onUnlocked={unlocked}
          onOpenConnect={() => setDialog('connect', true)}
          onOpenUpdate={() => setDialog('update', true)}
        />
        <LockScreenDialogs
          connectOpen={dialogs.connect}
          updateOpen={dialogs.update}
          updateInfo={updateInfo}
          onCloseConnect={() => setDialog('connect', false)}
          onCloseUpdate={() => setDialog('update', false)}
          onPhoneUnlocked={phoneUnlocked}
        />
      </>
    );
  } else {
    const state: ShellState = {
      vault,
      hasPairedDevice,
      selectedItem,
      editingItem,
      initialCategory,
      dialogs,
      updateInfo,
      autoLockMinutes,
      currentView,
      currentFolder,
      searchQuery,
      searchRef,
    };
    screen = (
      <>
        <MainLayout state={state} actions={actions} />
        <div className="pointer-events-none fixed right-6 bottom-6 z-[60] flex flex-col items-end gap-2">
          {saveError !== null && <Toast tone="danger" text={saveFailedNotice(saveError)} />}
          {notice.text !== null && <Toast text={notice.text} />}
        </div>
      </>
    );
  }
  return <div className="h-screen overflow-hidden bg-page text-fg">{screen}</div>;
}
