// Everything the page shell holds, and every way it changes, as one pure reducer. AppRoot does the
// calls to the backend, the clock and the notices; the reducer only decides the next state.
import type { ItemCategory, UpdateInfo, Vault, VaultItem } from '../api/types';
import { applyItemChange, type ItemChange } from './item-changes';
import { DIALOGS, type DialogFlags, type DialogName, type FolderFilter, type ViewId } from './shell-types';

/** An import under way and the changes made since it started; only the newest import records. */
export type ImportRecording = { token: number; changes: readonly ItemChange[] };

export type ShellModel = {
  /** Whether the page has a bridge to the backend at all (fixed at start). */
  connected: boolean;
  /** Until the vault check has settled. */
  loading: boolean;
  isNewUser: boolean;
  hasPairedDevice: boolean;
  updateInfo: UpdateInfo | null;
  autoLockMinutes: number;
  /** The open vault; null while locked. */
  vault: Vault | null;
  /** Counts unlocks, so a lock still waiting for its saves knows when the vault was opened again. */
  openings: number;
  currentView: ViewId;
  currentFolder: FolderFilter;
  searchQuery: string;
  selectedItem: VaultItem | null;
  editingItem: VaultItem | null;
  initialCategory: ItemCategory | null;
  dialogs: DialogFlags;
  /** The last save's failure text, until a save succeeds. */
  saveError: string | null;
  imports: readonly ImportRecording[];
  /** Imports started so far; the newest one's token. */
  importsStarted: number;
};

export type ShellAction =
  | { type: 'vaultChecked'; exists: boolean | null }
  | { type: 'updateChecked'; info: UpdateInfo }
  | { type: 'pairedDeviceKnown'; paired: boolean }
  | { type: 'unlocked'; vault: Vault }
  | { type: 'locked' }
  | { type: 'viewSelected'; view: ViewId }
  /** The search shortcut: a view without the item list gives way to the list of all items. */
  | { type: 'searchShortcut' }
  | { type: 'folderSelected'; folder: FolderFilter }
  | { type: 'searchChanged'; text: string }
  | { type: 'itemSelected'; item: VaultItem | null }
  | { type: 'newItem'; category: ItemCategory | null }
  | { type: 'editSelected' }
  | { type: 'editorClosed' }
  | { type: 'itemsChanged'; change: ItemChange }
  | { type: 'dialogSet'; name: DialogName; open: boolean }
  | { type: 'autoLockChanged'; minutes: number }
  | { type: 'saveFailed'; text: string }
  | { type: 'saved' }
  | { type: 'importStarted' }
  | { type: 'importEnded'; token: number }
  /** The import dialog finished; an import that finishes after a lock leaves the locked page without a vault. */
  | { type: 'importDone'; vault: Vault | null };

const LIST_LESS_VIEWS = new Set<ViewId>(['HOME', 'AUTHENTICATOR', 'PASSKEYS']);

const closedDialogs = (): DialogFlags => Object.fromEntries(DIALOGS.map((name) => [name, false])) as DialogFlags;

export function initialShell(connected: boolean, autoLockMinutes: number): ShellModel {
  return {
    connected,
    loading: true,
    isNewUser: false,
    hasPairedDevice: false,
    updateInfo: null,
    autoLockMinutes,
    vault: null,
    openings: 0,
    currentView: 'HOME',
    currentFolder: 'ALL',
    searchQuery: '',
    selectedItem: null,
    editingItem: null,
    initialCategory: null,
    dialogs: closedDialogs(),
    saveError: null,
    imports: [],
    importsStarted: 0,
  };
}

function withDialog(state: ShellModel, name: DialogName, open: boolean): ShellModel {
  return state.dialogs[name] === open ? state : { ...state, dialogs: { ...state.dialogs, [name]: open } };
}

// An editor left open would come back without its item.
const closeEditor = (state: ShellModel): ShellModel => ({ ...withDialog(state, 'editor', false), initialCategory: null, editingItem: null });

function changeItems(state: ShellModel, change: ItemChange): ShellModel {
  if (!state.vault) return state;
  const vault = { ...state.vault, items: applyItemChange(state.vault.items, change) };
  // Once the newest import has ended, the older ones still running no longer record.
  const newest = state.imports.at(-1);
  const recording = newest !== undefined && newest.token === state.importsStarted;
  const imports = recording ? [...state.imports.slice(0, -1), { ...newest, changes: [...newest.changes, change] }] : state.imports;
  return { ...state, vault, imports };
}

export function shellReducer(state: ShellModel, action: ShellAction): ShellModel {
  switch (action.type) {
    case 'vaultChecked':
      return { ...state, loading: false, isNewUser: action.exists === null ? state.isNewUser : !action.exists };
    case 'updateChecked':
      return { ...state, updateInfo: action.info };
    case 'pairedDeviceKnown':
      return { ...state, hasPairedDevice: action.paired };
    case 'unlocked':
      return { ...state, vault: action.vault, openings: state.openings + 1, isNewUser: false };
    case 'locked':
      // Folder, search and the other dialogs stay for the next unlock; a failed save's notice goes with the
      // vault it was about.
      return { ...closeEditor(state), vault: null, selectedItem: null, currentView: 'HOME', saveError: null };
    case 'viewSelected':
      return { ...state, currentView: action.view, searchQuery: '' };
    case 'searchShortcut':
      return LIST_LESS_VIEWS.has(state.currentView) ? { ...state, currentView: 'ALL' } : state;
    case 'folderSelected':
      return { ...state, currentFolder: action.folder };
    case 'searchChanged':
      return { ...state, searchQuery: action.text };
    case 'itemSelected':
      return { ...state, selectedItem: action.item };
    case 'newItem':
      return { ...withDialog(state, 'editor', true), editingItem: null, initialCategory: action.category };
    case 'editSelected':
      return { ...withDialog(state, 'editor', true), editingItem: state.selectedItem, selectedItem: null };
    case 'editorClosed':
      return closeEditor(state);
    case 'itemsChanged':
      return changeItems(state, action.change);
    case 'dialogSet':
      return withDialog(state, action.name, action.open);
    case 'autoLockChanged':
      return { ...state, autoLockMinutes: action.minutes };
    case 'saveFailed':
      return { ...state, saveError: action.text };
    case 'saved':
      return state.saveError === null ? state : { ...state, saveError: null };
    case 'importStarted': {
      const token = state.importsStarted + 1;
      return { ...state, importsStarted: token, imports: [...state.imports, { token, changes: [] }] };
    }
    case 'importEnded':
      return { ...state, imports: state.imports.filter((r) => r.token !== action.token) };
    case 'importDone': {
      const closed = withDialog(state, 'import', false);
      return action.vault && closed.vault ? { ...closed, vault: action.vault } : closed;
    }
  }
}
