// How each item category and each built-in folder looks wherever the page shows it: the rows, the
// detail, the sidebar, the dashboard, the add menu, the editor and the import. Colours are the
// theme's roles, written out whole so Tailwind finds them.
import {
  Briefcase,
  CreditCard,
  FileArchive,
  FileText,
  Fingerprint,
  House,
  KeyRound,
  MapPin,
  Users,
  Wallet,
  Wifi,
  type LucideIcon,
} from 'lucide-react';
import type { BuiltInFolder, ItemCategory, VaultFolder } from './types';

/** Where a category's name is shown; a category has a name only in the places that list it. */
export type CategoryPlace = 'sidebar' | 'tile' | 'addMenu' | 'editor';

export type CategoryLook = {
  icon: LucideIcon;
  /** The icon's colour in rows, the detail header, the sidebar and the add menu. */
  accent: string;
  /** The dashboard tile, for the categories it shows: its icon colour with its tint, and its border on hover. */
  tile?: { tone: string; hoverBorder: string };
  names: Partial<Record<CategoryPlace, string>>;
};

export const CATEGORY_LOOK: Record<ItemCategory, CategoryLook> = {
  Login: {
    icon: KeyRound,
    accent: 'text-kind-login',
    tile: { tone: 'text-kind-login bg-kind-login-fill/10', hoverBorder: 'hover:border-kind-login-fill/50' },
    names: { sidebar: 'Contas', tile: 'Contas & Logins', addMenu: 'Nova Conta', editor: 'Senha' },
  },
  Wifi: {
    icon: Wifi,
    accent: 'text-kind-wifi',
    tile: { tone: 'text-kind-wifi-tile bg-kind-wifi-tile-fill/10', hoverBorder: 'hover:border-kind-wifi-tile-fill/50' },
    names: { sidebar: 'Wi-Fi & Redes', tile: 'Wi-Fi & Redes', addMenu: 'Nova Rede Wi-Fi', editor: 'Wi-Fi' },
  },
  CreditCard: {
    icon: CreditCard,
    accent: 'text-kind-card',
    tile: { tone: 'text-kind-card bg-kind-card-fill/10', hoverBorder: 'hover:border-kind-card-fill/50' },
    names: { sidebar: 'Cartões bancários', tile: 'Cartões Bancários', addMenu: 'Novo Cartão', editor: 'Cartão' },
  },
  PersonalDocument: {
    icon: FileText,
    accent: 'text-kind-document',
    names: {},
  },
  SecureNote: {
    icon: FileText,
    accent: 'text-kind-note',
    tile: { tone: 'text-kind-note bg-kind-note-fill/10', hoverBorder: 'hover:border-kind-note-fill/50' },
    names: { sidebar: 'Anotações', tile: 'Anotações Seguras', addMenu: 'Nova Anotação', editor: 'Nota' },
  },
  Address: {
    icon: MapPin,
    accent: 'text-kind-address',
    tile: { tone: 'text-kind-address bg-kind-address-fill/10', hoverBorder: 'hover:border-kind-address-fill/50' },
    names: { sidebar: 'Endereços', tile: 'Endereços', addMenu: 'Novo Endereço', editor: 'Endereço' },
  },
  Passkey: {
    icon: Fingerprint,
    accent: 'text-kind-passkey',
    names: { addMenu: 'Nova Chave de Acesso', editor: 'Passkey' },
  },
  SecureFile: {
    icon: FileArchive,
    accent: 'text-kind-file',
    names: { sidebar: 'Arquivos', addMenu: 'Arquivo Seguro' },
  },
};

// A category name read from an imported file may be one the page does not know.
export function categoryLook(category: ItemCategory): CategoryLook {
  return (CATEGORY_LOOK as Partial<Record<string, CategoryLook>>)[category] ?? CATEGORY_LOOK.SecureFile;
}

/** A category's name in one place; the category's own name where that place has none for it. */
export function categoryName(category: ItemCategory, place: CategoryPlace): string {
  return categoryLook(category).names[place] ?? category;
}

export type FolderLook = {
  icon: LucideIcon;
  /** The sidebar icon's colour. */
  accent: string;
  /** The pill after a row's title. */
  badge: { text: string; className: string };
  /** The sidebar entry, the detail's subtitle, and the option of the editor's and the import's folder choice. */
  names: { sidebar: string; subtitle: string; choice: string };
};

/** In the order the sidebar and the editor list them. */
export const FOLDER_LOOK: Record<BuiltInFolder, FolderLook> = {
  Family: {
    icon: Users,
    accent: 'text-folder-family',
    badge: { text: 'Casa & Família', className: 'bg-folder-family-fill/15 text-folder-family-soft' },
    names: { sidebar: 'Geral & Casa', subtitle: '🏡 Casa & Família', choice: '🏡 Casa & Família (Compartilhado)' },
  },
  Personal: {
    icon: House,
    accent: 'text-folder-personal',
    badge: { text: 'Pessoal', className: 'bg-folder-personal-fill/15 text-folder-personal-soft' },
    names: { sidebar: 'Minhas Coisas', subtitle: '👤 Minhas Coisas', choice: '👤 Minhas Coisas (Pessoal)' },
  },
  Finance: {
    icon: Wallet,
    accent: 'text-folder-finance',
    badge: { text: 'Finanças', className: 'bg-folder-finance-fill/15 text-folder-finance-soft' },
    names: { sidebar: 'Finanças & Bancos', subtitle: '💳 Finanças & Cartões', choice: '💳 Finanças & Cartões' },
  },
  Work: {
    icon: Briefcase,
    accent: 'text-folder-work',
    badge: { text: 'Trabalho', className: 'bg-folder-work-fill/15 text-folder-work-soft' },
    names: { sidebar: 'Trabalho & Estudos', subtitle: '💼 Trabalho & Estudos', choice: '💼 Trabalho & Estudos' },
  },
};

export const FOLDERS = Object.keys(FOLDER_LOOK) as BuiltInFolder[];

// A custom folder, or a folder name from an imported file the page does not know, has no look.
function folderLook(folder: VaultFolder): FolderLook | null {
  return typeof folder === 'string' ? ((FOLDER_LOOK as Partial<Record<string, FolderLook>>)[folder] ?? null) : null;
}

/** The folder pill after a row's title; none for a custom folder. */
export function folderBadge(folder: VaultFolder) {
  return folderLook(folder)?.badge ?? null;
}

/** The detail dialog's subtitle; empty for a custom folder. */
export function folderSubtitle(folder: VaultFolder): string {
  return folderLook(folder)?.names.subtitle ?? '';
}
