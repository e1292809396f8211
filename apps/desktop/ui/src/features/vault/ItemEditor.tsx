import { useCallback } from 'react';
import { useVaultApi } from '../../api/VaultApiProvider';
import { newUuid } from '../../api/uuid';
import { EDITOR_PASSPHRASE_OPTIONS, EDITOR_PASSWORD_OPTIONS } from './editor-form';
import ItemEditorView from './ItemEditorView';
import type { ItemCategory, VaultItem } from './types';

type Props = {
  item: VaultItem | null;
  initialCategory: ItemCategory | null;
  onClose: () => void;
  onSave: (item: VaultItem) => void;
};

const now = () => new Date();
const showAlert = (message: string) => window.alert(message);

/** The item editor wired to the gateway's generators. */
export default function ItemEditor(props: Props) {
  const api = useVaultApi();
  const generatePassword = useCallback(() => api.generateRandomPassword(EDITOR_PASSWORD_OPTIONS), [api]);
  const generatePassphrase = useCallback(() => api.generatePassphrase(EDITOR_PASSPHRASE_OPTIONS), [api]);
  return (
    <ItemEditorView
      {...props}
      generatePassword={generatePassword}
      generatePassphrase={generatePassphrase}
      newId={() => newUuid()}
      now={now}
      alert={showAlert}
    />
  );
}
