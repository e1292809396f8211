import { counted } from '../lib/counted';

// Fixed texts of the page shell.
export const DELETE_CONFIRMATION = 'Tem certeza de que deseja excluir este item do cofre?';
export const CLIPBOARD_CLEARED = '🧹 Área de transferência limpa por segurança.';
export const PAIRING_DONE = '✨ Celular pareado com sucesso!';
export const PHONE_UNLOCKED = '✨ Desbloqueado com Reconhecimento Facial!';
export const PHONE_AUTHORISED = '✨ Celular autorizado com sucesso!';
export const importedNotice = (count: number) =>
  `📥 ${counted(count, 'item importado', 'itens importados')} com sucesso do Kaspersky!`;
/** How the backend's refusal of a vault file changed elsewhere begins: that text is the whole notice. */
export const CHANGED_ELSEWHERE_LEAD = 'O arquivo do cofre foi alterado fora desta sessão';
/** The notice of a failed save; a refusal for a file changed elsewhere already says all, so it stands alone. */
export const saveFailedNotice = (cause: string) =>
  cause.startsWith(CHANGED_ELSEWHERE_LEAD)
    ? cause
    : `⚠️ Falha ao salvar o cofre: ${cause.replace(/\.+$/, '')}. A última alteração ainda não foi gravada.`;
