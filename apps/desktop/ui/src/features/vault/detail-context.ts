/** What every payload section of the item detail shares with the dialog. */
export type DetailControls = {
  copied: string | null;
  copy: (field: string, value: string) => void;
  revealed: boolean;
  toggleReveal: () => void;
};
