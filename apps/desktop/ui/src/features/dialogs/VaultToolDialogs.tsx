import type { ShellActions, ShellState } from '../../app/shell-types';
import ConnectDialog from '../connect/ConnectDialog';
import EmergencyKitDialog from './EmergencyKitDialog';
import ExtensionGuideDialog from './ExtensionGuideDialog';
import ImportDialog from './ImportDialog';
import SettingsDialog from './SettingsDialog';

type Props = { state: ShellState; actions: ShellActions };

/**
 * The import, phone, emergency kit, settings and extension guide dialogs of the main layout, each drawn
 * while its flag is set. They go with the main layout when the vault locks and come back drawn
 * afresh after the next unlock.
 */
export default function VaultToolDialogs({ state, actions }: Props) {
  const { dialogs, vault } = state;
  return (
    <>
      {dialogs.import && (
        <ImportDialog
          onClose={() => actions.closeDialog('import')}
          onImportSuccess={actions.importDone}
          importExport={actions.importExport}
        />
      )}
      {dialogs.connect && (
        <ConnectDialog
          mode="pair"
          onClose={() => actions.closeDialog('connect')}
          onSuccess={actions.pairingDone}
          onUnpaired={actions.unpaired}
        />
      )}
      {dialogs.emergencyKit && <EmergencyKitDialog vault={vault} onClose={() => actions.closeDialog('emergencyKit')} />}
      {dialogs.settings && (
        <SettingsDialog
          onClose={() => actions.closeDialog('settings')}
          autoLockMinutes={state.autoLockMinutes}
          onChangeAutoLock={actions.changeAutoLock}
          onOpenConnect={actions.openConnectFromSettings}
          onUnpaired={actions.unpaired}
          vaultName={vault.name}
        />
      )}
      {dialogs.extensionGuide && <ExtensionGuideDialog onClose={() => actions.closeDialog('extensionGuide')} />}
    </>
  );
}
