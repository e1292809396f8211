import { ShieldAlert } from 'lucide-react';

/** The program's build never falls back to a demo vault: without the shell's bridge it stops here. */
export default function BridgeMissingScreen() {
  return (
    <div className="flex h-full items-center justify-center bg-page p-4">
      <div role="alert" className="w-full max-w-md rounded-3xl border border-line bg-surface p-8 text-center shadow-2xl">
        <ShieldAlert size={32} className="mx-auto text-danger" />
        <h1 className="mt-4 text-lg font-bold text-fg-strong">Não foi possível falar com o Tarvek Passwords</h1>
        <p className="mt-2 text-sm text-fg-muted">
          Esta página só funciona dentro da janela do aplicativo. Feche-a e abra o Tarvek Passwords novamente.
        </p>
      </div>
    </div>
  );
}
