import { describe, expect, it } from 'vitest';
import { loginItem, sampleVault } from '../test/records';
import type { ItemChange } from './item-changes';
import { initialShell, shellReducer, type ShellAction, type ShellModel } from './shell-state';
import { DIALOGS, type DialogFlags } from './shell-types';

const a = loginItem('a', 'Alfa');
const b = loginItem('b', 'Beta');
const c = loginItem('c', 'Gama');
const vault = sampleVault([a, b]);
const later = { ...sampleVault([b]), name: 'Outro' };
const update = { current_version: '1.0.2', latest_version: '1.0.3', has_update: true, download_url: 'https://u/x', release_date: null };
const save = (item = c): ShellAction => ({ type: 'itemsChanged', change: { kind: 'save', item } });
const deleteA: ItemChange = { kind: 'delete', id: 'a' };

const start = initialShell(true, 5);
const closed = Object.fromEntries(DIALOGS.map((name) => [name, false])) as DialogFlags;
/** The unlocked window after some use: a view, a folder, a search, a detail and the generator open. */
const busy: ShellModel = {
  ...shellReducer({ ...start, loading: false }, { type: 'unlocked', vault }),
  currentView: 'Login',
  currentFolder: 'Family',
  searchQuery: 'mail',
  selectedItem: a,
  dialogs: { ...start.dialogs, generator: true },
};
const editing: ShellModel = { ...busy, editingItem: a, initialCategory: 'Wifi', dialogs: { ...busy.dialogs, editor: true } };

type Row = { name: string; from: ShellModel; actions: ShellAction[]; expected: Partial<ShellModel> };
const rows: Row[] = [
  {
    name: 'starts loading, locked, on HOME with every dialog closed',
    from: start,
    actions: [],
    expected: { connected: true, loading: true, vault: null, currentView: 'HOME', currentFolder: 'ALL', searchQuery: '', dialogs: closed, autoLockMinutes: 5 },
  },
  { name: 'an existing vault asks for the password', from: start, actions: [{ type: 'vaultChecked', exists: true }], expected: { loading: false, isNewUser: false } },
  { name: 'no vault offers to create one', from: start, actions: [{ type: 'vaultChecked', exists: false }], expected: { loading: false, isNewUser: true } },
  { name: 'a failed vault check only ends the loading', from: { ...start, isNewUser: true }, actions: [{ type: 'vaultChecked', exists: null }], expected: { loading: false, isNewUser: true } },
  { name: 'the silent update check', from: start, actions: [{ type: 'updateChecked', info: update }], expected: { updateInfo: update } },
  { name: 'a paired phone', from: start, actions: [{ type: 'pairedDeviceKnown', paired: true }], expected: { hasPairedDevice: true } },
  { name: 'unpairing', from: { ...busy, hasPairedDevice: true }, actions: [{ type: 'pairedDeviceKnown', paired: false }], expected: { hasPairedDevice: false } },
  {
    name: 'unlocking opens the vault, counts the opening and ends the new-user form',
    from: { ...start, loading: false, isNewUser: true },
    actions: [{ type: 'unlocked', vault }],
    expected: { vault, openings: 1, isNewUser: false },
  },
  {
    name: 'locking returns to HOME and keeps folder, search and the other dialogs',
    from: editing,
    actions: [{ type: 'locked' }],
    expected: {
      vault: null,
      openings: 1,
      currentView: 'HOME',
      currentFolder: 'Family',
      searchQuery: 'mail',
      selectedItem: null,
      editingItem: null,
      initialCategory: null,
      dialogs: { ...closed, generator: true },
    },
  },
  { name: 'a second unlock counts again', from: busy, actions: [{ type: 'locked' }, { type: 'unlocked', vault: later }], expected: { vault: later, openings: 2 } },
  { name: 'navigation empties the search', from: busy, actions: [{ type: 'viewSelected', view: 'FAVORITES' }], expected: { currentView: 'FAVORITES', searchQuery: '' } },
  { name: 'the search shortcut leaves HOME for the list', from: { ...busy, currentView: 'HOME' }, actions: [{ type: 'searchShortcut' }], expected: { currentView: 'ALL', searchQuery: 'mail' } },
  { name: 'the search shortcut leaves the authenticator', from: { ...busy, currentView: 'AUTHENTICATOR' }, actions: [{ type: 'searchShortcut' }], expected: { currentView: 'ALL' } },
  { name: 'the search shortcut leaves the passkeys', from: { ...busy, currentView: 'PASSKEYS' }, actions: [{ type: 'searchShortcut' }], expected: { currentView: 'ALL' } },
  { name: 'the search shortcut keeps a list view', from: busy, actions: [{ type: 'searchShortcut' }], expected: { currentView: 'Login', searchQuery: 'mail' } },
  { name: 'the search shortcut on the lock screen', from: start, actions: [{ type: 'searchShortcut' }], expected: { currentView: 'ALL' } },
  { name: 'a folder keeps view and search', from: busy, actions: [{ type: 'folderSelected', folder: 'Work' }], expected: { currentFolder: 'Work', currentView: 'Login', searchQuery: 'mail' } },
  { name: 'typing a search keeps the view', from: busy, actions: [{ type: 'searchChanged', text: 'mai' }], expected: { searchQuery: 'mai', currentView: 'Login' } },
  { name: 'selecting an item', from: busy, actions: [{ type: 'itemSelected', item: b }], expected: { selectedItem: b } },
  { name: 'closing the detail', from: busy, actions: [{ type: 'itemSelected', item: null }], expected: { selectedItem: null } },
  {
    name: 'a new item opens an empty editor with the proposed category',
    from: { ...busy, editingItem: b },
    actions: [{ type: 'newItem', category: 'Passkey' }],
    expected: { editingItem: null, initialCategory: 'Passkey', dialogs: { ...closed, generator: true, editor: true }, selectedItem: a },
  },
  {
    name: 'editing moves the shown item into the editor',
    from: busy,
    actions: [{ type: 'editSelected' }],
    expected: { editingItem: a, selectedItem: null, dialogs: { ...closed, generator: true, editor: true } },
  },
  {
    name: 'closing the editor forgets its item and category',
    from: editing,
    actions: [{ type: 'editorClosed' }],
    expected: { editingItem: null, initialCategory: null, dialogs: { ...closed, generator: true } },
  },
  { name: 'opening a dialog', from: busy, actions: [{ type: 'dialogSet', name: 'health', open: true }], expected: { dialogs: { ...closed, generator: true, health: true } } },
  { name: 'closing a dialog', from: busy, actions: [{ type: 'dialogSet', name: 'generator', open: false }], expected: { dialogs: closed } },
  {
    name: 'settings hand over to the phone dialog',
    from: { ...busy, dialogs: { ...closed, settings: true } },
    actions: [{ type: 'dialogSet', name: 'settings', open: false }, { type: 'dialogSet', name: 'connect', open: true }],
    expected: { dialogs: { ...closed, connect: true } },
  },
  { name: 'a changed auto-lock', from: busy, actions: [{ type: 'autoLockChanged', minutes: 0 }], expected: { autoLockMinutes: 0 } },
  { name: 'a failed save stays', from: busy, actions: [{ type: 'saveFailed', text: 'disco cheio' }, save()], expected: { saveError: 'disco cheio' } },
  { name: 'until a save succeeds', from: busy, actions: [{ type: 'saveFailed', text: 'disco cheio' }, { type: 'saved' }], expected: { saveError: null } },
  { name: 'a change shows in the vault at once', from: busy, actions: [save()], expected: { vault: { ...vault, items: [c, a, b] }, imports: [] } },
  { name: 'changes build on each other', from: busy, actions: [save(), { type: 'itemsChanged', change: deleteA }], expected: { vault: { ...vault, items: [c, b] } } },
  { name: 'a change on the lock screen is dropped', from: start, actions: [save()], expected: { vault: null } },
  {
    name: 'a change while an import runs is recorded for it',
    from: busy,
    actions: [{ type: 'importStarted' }, save(), { type: 'itemsChanged', change: deleteA }],
    expected: { importsStarted: 1, imports: [{ token: 1, changes: [{ kind: 'save', item: c }, deleteA] }], vault: { ...vault, items: [c, b] } },
  },
  { name: 'an ended import records no more', from: busy, actions: [{ type: 'importStarted' }, { type: 'importEnded', token: 1 }, save()], expected: { imports: [], importsStarted: 1 } },
  {
    name: 'a newer import takes over the recording',
    from: busy,
    actions: [{ type: 'importStarted' }, save(), { type: 'importStarted' }, { type: 'itemsChanged', change: deleteA }],
    expected: { imports: [{ token: 1, changes: [{ kind: 'save', item: c }] }, { token: 2, changes: [deleteA] }] },
  },
  {
    name: 'an older import does not record again once the newer one ended',
    from: busy,
    actions: [{ type: 'importStarted' }, { type: 'importStarted' }, { type: 'importEnded', token: 2 }, save()],
    expected: { imports: [{ token: 1, changes: [] }] },
  },
  { name: 'a change on the lock screen is not recorded', from: { ...start, imports: [{ token: 1, changes: [] }], importsStarted: 1 }, actions: [save()], expected: { imports: [{ token: 1, changes: [] }] } },
  {
    name: 'a finished import closes its dialog and takes the imported vault',
    from: { ...busy, dialogs: { ...closed, import: true } },
    actions: [{ type: 'importDone', vault: later }],
    expected: { vault: later, dialogs: closed },
  },
  { name: 'a finished import without a vault keeps the open one', from: busy, actions: [{ type: 'importDone', vault: null }], expected: { vault } },
  {
    name: 'an import that finishes after a lock leaves the page locked',
    from: { ...start, loading: false, dialogs: { ...closed, import: true } },
    actions: [{ type: 'importDone', vault: later }],
    expected: { vault: null, dialogs: closed },
  },
];

describe('shellReducer', () => {
  it.each(rows)('$name', ({ from, actions, expected }) => {
    expect(actions.reduce(shellReducer, from)).toMatchObject(expected);
  });

  // The layout and its memoised selections rerender only when something they show has changed.
  it.each<{ name: string; from: ShellModel; action: ShellAction }>([
    { name: 'opening a dialog already open', from: busy, action: { type: 'dialogSet', name: 'generator', open: true } },
    { name: 'a save after a save', from: busy, action: { type: 'saved' } },
    { name: 'the search shortcut in a list view', from: busy, action: { type: 'searchShortcut' } },
    { name: 'a change on the lock screen', from: start, action: save() },
  ])('gives the same state back for $name', ({ from, action }) => {
    expect(shellReducer(from, action)).toBe(from);
  });

  it('leaves the vault object alone for a search, so the item selections are not recomputed', () => {
    const typed = shellReducer(busy, { type: 'searchChanged', text: 'm' });
    expect(typed.vault).toBe(busy.vault);
    expect(typed.dialogs).toBe(busy.dialogs);
  });
});
