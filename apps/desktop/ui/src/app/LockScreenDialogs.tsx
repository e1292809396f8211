import type { UpdateInfo, Vault } from '../api/types';

type Props = {
  connectOpen: boolean;
  updateOpen: boolean;
  updateInfo: UpdateInfo | null;
  onCloseConnect: () => void;
  onCloseUpdate: () => void;
  /** The phone dialog (mode "unlock") hands over the session's vault, or null without one. */
  onPhoneUnlocked: (vault: Vault | null) => void;
};

/**
 * The two dialogs that can lie over the lock screen, in this drawing order: the phone dialog in
 * mode "unlock" while `connectOpen`, then the update dialog while `updateOpen`. Their features
 * (connect, update) render here once they exist.
 */
export default function LockScreenDialogs(_props: Props) {
  return null;
}
