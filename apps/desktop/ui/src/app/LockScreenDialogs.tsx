import type { UpdateInfo, Vault } from '../api/types';
import ConnectDialog from '../features/connect/ConnectDialog';
import UpdateDialog from '../features/update/UpdateDialog';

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
 * mode "unlock" while `connectOpen`, then the update dialog while `updateOpen`.
 */
export default function LockScreenDialogs(props: Props) {
  return (
    <>
      {props.connectOpen && (
        <ConnectDialog mode="unlock" onClose={props.onCloseConnect} onSuccess={(vault) => props.onPhoneUnlocked(vault ?? null)} />
      )}
      {props.updateOpen && <UpdateDialog initialInfo={props.updateInfo} onClose={props.onCloseUpdate} />}
    </>
  );
}
