/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_TARVEK_HIBP_BASE_URL?: string;
  readonly VITE_TARVEK_UPDATE_BASE_URL?: string;
}
