import {
  CreditCard,
  FileArchive,
  FileText,
  Fingerprint,
  KeyRound,
  MapPin,
  Wifi,
  type LucideIcon,
} from 'lucide-react';
import type { ItemCategory, VaultFolder } from './types';

/** Icon and colour of each category, shared by rows and the detail header. */
type Look = { icon: LucideIcon; colour: string };

const CATEGORY_LOOK: Record<ItemCategory, Look> = {
  Login: { icon: KeyRound, colour: 'text-sky-400' },
  Wifi: { icon: Wifi, colour: 'text-teal-400' },
  CreditCard: { icon: CreditCard, colour: 'text-purple-400' },
  PersonalDocument: { icon: FileText, colour: 'text-amber-400' },
  SecureNote: { icon: FileText, colour: 'text-emerald-400' },
  Address: { icon: MapPin, colour: 'text-teal-400' },
  Passkey: { icon: Fingerprint, colour: 'text-amber-400' },
  SecureFile: { icon: FileArchive, colour: 'text-slate-400' },
};

// A category name read from an imported file may be one the page does not know.
export function categoryLook(category: ItemCategory): Look {
  return (CATEGORY_LOOK as Partial<Record<string, Look>>)[category] ?? CATEGORY_LOOK.SecureFile;
}

const BADGES: Record<string, { text: string; className: string }> = {
  Family: { text: 'Casa & Família', className: 'bg-emerald-500/15 text-emerald-300' },
  Personal: { text: 'Pessoal', className: 'bg-blue-500/15 text-blue-300' },
  Finance: { text: 'Finanças', className: 'bg-purple-500/15 text-purple-300' },
  Work: { text: 'Trabalho', className: 'bg-amber-500/15 text-amber-300' },
};

/** The folder pill after a row's title; none for a custom folder. */
export function folderBadge(folder: VaultFolder) {
  return typeof folder === 'string' ? (BADGES[folder] ?? null) : null;
}

const SUBTITLES: Record<string, string> = {
  Personal: '👤 Minhas Coisas',
  Family: '🏡 Casa & Família',
  Finance: '💳 Finanças & Cartões',
  Work: '💼 Trabalho & Estudos',
};

/** The detail dialog's subtitle; empty for a custom folder. */
export function folderSubtitle(folder: VaultFolder): string {
  return typeof folder === 'string' ? (SUBTITLES[folder] ?? '') : '';
}
