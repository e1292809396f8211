// The page's one gateway to the backend. Only this module touches the bridge.

type Invoke = (cmd: string, args: Record<string, unknown>) => Promise<unknown>;

let bridgeModule: Promise<{ invoke: Invoke }> | undefined;

function inShell(): boolean {
  return typeof window !== 'undefined' && Boolean(window.__TARVEK_BRIDGE__);
}

function call(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
  bridgeModule ??= import('./bridge');
  return bridgeModule.then((m) => m.invoke(cmd, args));
}

export type VaultApi = {
  checkVaultExists(): Promise<boolean>;
};

export const vaultApi: VaultApi = {
  async checkVaultExists() {
    if (!inShell()) return false;
    try {
      return (await call('vault_exists')) === true;
    } catch (error) {
      console.error('vault_exists falhou:', error);
      return true;
    }
  },
};
