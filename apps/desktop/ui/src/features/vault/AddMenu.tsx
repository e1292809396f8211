import { ChevronDown, CreditCard, FileArchive, FileText, Fingerprint, KeyRound, MapPin, Plus, Wifi } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import type { ItemCategory } from './types';

type Props = { onNewItem: (category: ItemCategory) => void };

const ENTRIES = [
  { label: 'Nova Conta', kind: 'Login', icon: KeyRound, colour: 'text-sky-400' },
  { label: 'Novo Cartão', kind: 'CreditCard', icon: CreditCard, colour: 'text-purple-400' },
  { label: 'Novo Endereço', kind: 'Address', icon: MapPin, colour: 'text-teal-400' },
  { label: 'Nova Anotação', kind: 'SecureNote', icon: FileText, colour: 'text-emerald-400' },
  { label: 'Nova Chave de Acesso', kind: 'Passkey', icon: Fingerprint, colour: 'text-amber-400' },
  { label: 'Nova Rede Wi-Fi', kind: 'Wifi', icon: Wifi, colour: 'text-teal-400' },
] as const;

export default function AddMenu({ onNewItem }: Props) {
  const [open, setOpen] = useState(false);
  const boxRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (boxRef.current && !boxRef.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, []);

  return (
    <div ref={boxRef} className="relative shrink-0">
      <button
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
        className="flex items-center gap-2 rounded-xl bg-gradient-to-r from-brand-from via-brand-via to-brand-from px-4 py-2 text-sm font-bold text-fg-strong hover:from-brand-hover-from hover:via-brand-hover-to hover:to-brand-hover-to"
      >
        <Plus size={16} aria-hidden />
        Adicionar
        <ChevronDown size={14} className={`transition-transform ${open ? 'rotate-180' : ''}`} aria-hidden />
      </button>
      {open && (
        <div
          role="menu"
          className="absolute top-full left-0 z-20 mt-2 w-56 rounded-2xl border border-line bg-surface p-1.5 shadow-2xl"
        >
          {ENTRIES.map(({ label, kind, icon: Icon, colour }) => (
            <button
              key={kind}
              type="button"
              role="menuitem"
              onClick={() => {
                setOpen(false);
                onNewItem(kind);
              }}
              className="flex w-full items-center gap-3 rounded-xl px-3 py-2 text-left text-sm text-fg hover:bg-white/5"
            >
              <Icon size={16} className={colour} aria-hidden />
              {label}
            </button>
          ))}
          <div className="my-1 border-t border-line" />
          <button
            type="button"
            role="menuitem"
            disabled
            title="Arquivos desativados temporariamente para economizar a cota do R2"
            className="flex w-full cursor-not-allowed items-center justify-between rounded-xl px-3 py-2 text-left text-sm text-fg-muted opacity-50"
          >
            <span className="flex items-center gap-3">
              <FileArchive size={16} className="text-slate-400" aria-hidden />
              Arquivo Seguro
            </span>
            <span className="rounded-full bg-white/5 px-1.5 text-[10px]">R2</span>
          </button>
        </div>
      )}
    </div>
  );
}
