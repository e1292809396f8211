import { Shield } from 'lucide-react';

/** Shown while the start-up vault check runs. */
export default function LoadingScreen() {
  return (
    <div className="flex h-full items-center justify-center bg-page" aria-busy="true">
      <div
        role="img"
        aria-label="Carregando"
        className="flex size-16 animate-pulse items-center justify-center rounded-2xl bg-linear-to-tr from-tile-from to-tile-to shadow-lg shadow-accent/20"
      >
        <Shield size={32} className="text-fg-strong" />
      </div>
    </div>
  );
}
