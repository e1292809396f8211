import { vi } from 'vitest';
import type { VaultApi } from '../api/vault-api';
import { sampleVault } from './records';

export type FakeApi = { [K in keyof VaultApi]: VaultApi[K] & ReturnType<typeof vi.fn> };

/** A gateway whose every operation is a spy with a harmless answer; override what a test needs. */
export function createFakeApi(overrides: Partial<VaultApi> = {}): FakeApi {
  const api: VaultApi = {
    isConnected: () => true,
    checkVaultExists: async () => true,
    unlockVault: async () => sampleVault(),
    lockVault: async () => undefined,
    getTotpToken: async () => ['000000', 30],
    createVault: async (name) => ({ ...sampleVault(), name }),
    saveVault: async () => undefined,
    generateRandomPassword: async () => 'senha',
    generatePassphrase: async () => 'frase',
    importKaspersky: async () => ({ count: 0, vault: sampleVault() }),
    hasPairedDevice: async () => null,
    unpairDevice: async () => undefined,
    createConnectSession: async (mode) => ({ session_id: 's', mode, mobile_url: 'http://127.0.0.1:48520/mobile', approved: false, unlocked: false, created_at: 0 }),
    checkConnectStatus: async (id) => ({ session_id: id, mode: 'unlock', approved: false, unlocked: false, expired: false, vault: null }),
    getConnectSession: async () => ({ session_id: 's', mode: 'pair', mobile_url: '', approved: false, unlocked: false, created_at: 0 }),
    checkConnectApproval: async () => false,
    getLocalLanIp: async () => '127.0.0.1',
    checkPasswordBreach: async () => null,
    lookUpPasswordBreach: async () => ({ checked: true, count: null }),
    checkAppUpdate: async () => ({ current_version: '1.0.2', latest_version: '1.0.2', has_update: false, download_url: '', release_date: null }),
    installAppUpdate: async () => undefined,
    openExternalUrl: async () => undefined,
    ...overrides,
  };
  return Object.fromEntries(Object.entries(api).map(([k, f]) => [k, vi.fn(f as (...a: unknown[]) => unknown)])) as unknown as FakeApi;
}
