import { counted } from '../lib/counted';

// Fixed texts of the page shell.
export const DELETE_CONFIRMATION = 'Tem certeza de que deseja excluir este item do cofre?';
export const CLIPBOARD_CLEARED = '🧹 Área de transferência limpa por segurança.';
export const PAIRING_DONE = '✨ Celular pareado com sucesso!';
export const PHONE_UNLOCKED = '✨ Desbloqueado com Reconhecimento Facial!';
export const PHONE_AUTHORISED = '✨ Celular autorizado com sucesso!';
export const importedNotice = (count: number) =>
  `📥 ${counted(count, 'item importado', 'itens importados')} com sucesso do Kaspersky!`;
export const saveFailedNotice = (cause: string) =>
  `⚠️ Falha ao salvar o cofre: ${cause}. A última alteração ainda não foi gravada.`;
