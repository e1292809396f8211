import { useCallback } from 'react';
import type { PassphraseOptions, PasswordOptions } from '../../api/types';
import { useVaultApi } from '../../api/useVaultApi';
import { newUuid } from '../../api/uuid';
import { ItemEditorView } from './ItemEditorView';
import type { ItemCategory, VaultItem } from './types';

export const EDITOR_PASSWORD_OPTIONS: PasswordOptions = {
  length: 18,
  uppercase: true,
  lowercase: true,
  numbers: true,
  symbols: true,
  exclude_ambiguous: true,
};

export const EDITOR_PASSPHRASE_OPTIONS: PassphraseOptions = {
  word_count: 4,
  separator: '-',
  capitalize: true,
  include_number: true,
  include_symbol: true,
};

type Props = {
  item: VaultItem | null;
  initialCategory: ItemCategory | null;
  onClose: () => void;
  onSave: (item: VaultItem) => void;
};

const now = () => new Date();
const showAlert = (message: string) => window.alert(message);

/** The item editor wired to the gateway's generators. */
export function ItemEditor(props: Props) {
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
