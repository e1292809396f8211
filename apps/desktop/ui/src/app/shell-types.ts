// What AppRoot holds and what it offers the screens and dialogs of the main layout.
import type { RefObject } from 'react';
import type { ImportResult, ItemCategory, UpdateInfo, Vault, VaultItem } from '../api/types';

/** HOME, ALL, FAVORITES, AUTHENTICATOR, PASSKEYS, or an ItemCategory name (filters by category). */
export type ViewId = 'HOME' | 'ALL' | 'FAVORITES' | 'AUTHENTICATOR' | 'PASSKEYS' | ItemCategory | (string & {});

export type FolderFilter = 'ALL' | 'Personal' | 'Family' | 'Finance' | 'Work';

export const DIALOGS = [
  'editor',
  'generator',
  'health',
  'import',
  'connect',
  'emergencyKit',
  'update',
  'settings',
  'extensionGuide',
] as const;
export type DialogName = (typeof DIALOGS)[number];
export type DialogFlags = Record<DialogName, boolean>;

export type ShellState = {
  vault: Vault;
  hasPairedDevice: boolean;
  selectedItem: VaultItem | null;
  editingItem: VaultItem | null;
  initialCategory: ItemCategory | null;
  dialogs: DialogFlags;
  updateInfo: UpdateInfo | null;
  autoLockMinutes: number;
  currentView: ViewId;
  currentFolder: FolderFilter;
  searchQuery: string;
  /** The item list's search field; the Ctrl+F shortcut focuses it. */
  searchRef: RefObject<HTMLInputElement | null>;
};

export type ShellActions = {
  /** Sidebar and dashboard navigation: sets the view and empties the search text. */
  selectView(view: ViewId): void;
  selectFolder(folder: FolderFilter): void;
  setSearchQuery(text: string): void;
  /** Shows the item's detail (null closes it). */
  selectItem(item: VaultItem | null): void;
  /** Opens the editor for a new item, proposing `category` (or none). */
  newItem(category: ItemCategory | null): void;
  /** The detail's edit button: the shown item goes to the editor. */
  editSelectedItem(): void;
  closeEditor(): void;
  /** Editor's save: replaces the item with the same id in place, or puts a new one first. */
  saveItem(item: VaultItem): void;
  toggleFavorite(item: VaultItem): void;
  /** Asks for confirmation, then removes every item with that id and closes the detail. */
  deleteItem(item: VaultItem): void;
  /** The import dialog finished; its vault is already stored by the backend. */
  importDone(count: number, vault: Vault | null): void;
  /**
   * Sends an export to the import command once the queued saves have landed; changes made while it
   * ran are carried over into the vault it answers.
   */
  importExport(content: string, targetFolder: string): Promise<ImportResult>;
  openDialog(name: DialogName): void;
  closeDialog(name: DialogName): void;
  /** Settings: close settings and open the phone dialog. */
  openConnectFromSettings(): void;
  changeAutoLock(minutes: number): void;
  /** Phone dialog in the main layout: pairing approved. */
  pairingDone(): void;
  /** A successful unpairing (settings or phone dialog). */
  unpaired(): void;
  lock(): Promise<void>;
};
