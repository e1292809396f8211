import { useCallback, useEffect, useRef, useState } from 'react';
import type { UpdateInfo } from '../../api/types';
import type { VaultApi } from '../../api/vault-api';
import { errorText } from '../../lib/error-text';

export type UpdatePhase = 'checking' | 'available' | 'up-to-date' | 'error' | 'downloading';

const CHECK_FALLBACK = 'Não foi possível conectar ao servidor de atualizações.';
const INSTALL_FALLBACK = 'Falha ao baixar ou aplicar a atualização.';
export const INSTALL_TIMED_OUT =
  'A instalação não terminou no tempo esperado. Tente novamente ou baixe a nova versão pelo site de downloads.';

/** The backend's download limit (60 s) and those of its manifest and signature (6 s each), with a margin. */
export const INSTALL_ANSWER_LIMIT_MS = 90_000;

const phaseOf = (info: UpdateInfo): UpdatePhase => (info.has_update ? 'available' : 'up-to-date');

/** The update dialog's state: the check, the installation and the silent check's info. */
export function useUpdateFlow(api: VaultApi, initialInfo: UpdateInfo | null) {
  const [phase, setPhaseState] = useState<UpdatePhase>('checking');
  const [info, setInfo] = useState<UpdateInfo | null>(initialInfo);
  const [errorMessage, setErrorMessage] = useState<string | null>(null);
  const phaseRef = useRef<UpdatePhase>('checking');
  const mounted = useRef(true);
  // Each check or installation gets a number; an answer for an older one is dropped.
  const attempt = useRef(0);

  const setPhase = useCallback((next: UpdatePhase) => {
    phaseRef.current = next;
    setPhaseState(next);
  }, []);

  const check = useCallback(async () => {
    const mine = ++attempt.current;
    setPhase('checking');
    setErrorMessage(null);
    try {
      const answer = await api.checkAppUpdate();
      if (!mounted.current || mine !== attempt.current) return;
      setInfo(answer);
      setPhase(phaseOf(answer));
    } catch (error) {
      console.error('Falha ao verificar atualizações:', error);
      if (!mounted.current || mine !== attempt.current) return;
      setErrorMessage(errorText(error) || CHECK_FALLBACK);
      setPhase('error');
    }
  }, [api, setPhase]);

  const install = useCallback(async () => {
    if (!info) return;
    const mine = ++attempt.current;
    setPhase('downloading');
    let timer: ReturnType<typeof setTimeout> | undefined;
    // On success the program ends; an installation that neither ends it nor fails in time is shown
    // as failed instead of spinning for ever.
    const timedOut = new Promise<never>((_, reject) => {
      timer = setTimeout(() => reject(new Error(INSTALL_TIMED_OUT)), INSTALL_ANSWER_LIMIT_MS);
    });
    try {
      await Promise.race([api.installAppUpdate(info.download_url), timedOut]);
    } catch (error) {
      console.error('Erro ao instalar atualização:', error);
      if (!mounted.current || mine !== attempt.current) return;
      setErrorMessage(errorText(error) || INSTALL_FALLBACK);
      setPhase('error');
    } finally {
      clearTimeout(timer);
    }
  }, [api, info, setPhase]);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // Opening, and every new info from the silent check: shown at once, without a request. Never while
  // an installation runs, which must not be offered a second time.
  useEffect(() => {
    if (phaseRef.current === 'downloading') return;
    if (initialInfo) {
      setInfo(initialInfo);
      setPhase(phaseOf(initialInfo));
    } else {
      void check();
    }
  }, [initialInfo, check, setPhase]);

  return { phase, info, errorMessage, check, install };
}
