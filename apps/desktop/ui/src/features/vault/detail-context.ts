/** What is read out when a field is copied (in the item detail, or by a row's copy button), by field. */
export const COPIED_TEXTS = {
  url: 'Endereço copiado',
  username: 'Usuário copiado',
  password: 'Senha copiada',
  totp: 'Código copiado',
  ssid: 'SSID copiado',
  user_name: 'Conta copiada',
  address: 'Endereço copiado',
  full_name: 'Nome copiado',
  number: 'Número copiado',
  card_number: 'Número do cartão copiado',
  content: 'Nota copiada',
} as const;
export type CopiedField = keyof typeof COPIED_TEXTS;

/** What every payload section of the item detail shares with the dialog. */
export type DetailControls = {
  copied: CopiedField | null;
  copy: (field: CopiedField, value: string) => void;
  revealed: boolean;
  toggleReveal: () => void;
};
