import { Check, Clipboard, Clock, Settings, Smartphone, Trash2 } from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import type { PairedDeviceInfo } from '../../api/types';
import { useVaultApi } from '../../api/VaultApiProvider';
import { readClipboardSeconds, storeAutoLockMinutes, storeClipboardSeconds } from '../../lib/preferences';
import ModalFrame from '../../ui/ModalFrame';

type Props = {
  onClose: () => void;
  autoLockMinutes: number;
  onChangeAutoLock: (minutes: number) => void;
  /** Opens the phone dialog in mode "pair"; called after onClose. */
  onOpenConnect: () => void;
  /** The paired phone was removed. */
  onUnpaired: () => void;
  vaultName: string;
};

export const AUTOLOCK_CHOICES = [
  { label: '1 min', value: 1 },
  { label: '5 min', value: 5 },
  { label: '15 min', value: 15 },
  { label: '30 min', value: 30 },
] as const;

export const CLIPBOARD_CHOICES = [
  { label: '15 seg', value: 15 },
  { label: '30 seg', value: 30 },
  { label: '60 seg', value: 60 },
  { label: 'Desativar', value: 0 },
] as const;

export const UNPAIR_CONFIRMATION = 'Tem certeza de que deseja desconectar o celular pareado?';
const SAVED_NOTICE_MS = 2000;

type ChoiceRowProps = {
  label: string;
  choices: readonly { label: string; value: number }[];
  current: number;
  markedClassName: string;
  onChoose: (value: number) => void;
};

function ChoiceRow({ label, choices, current, markedClassName, onChoose }: ChoiceRowProps) {
  return (
    <div role="group" aria-label={label} className="grid grid-cols-4 gap-2">
      {choices.map((choice) => {
        const marked = choice.value === current;
        return (
          <button
            key={choice.value}
            type="button"
            aria-pressed={marked}
            onClick={() => onChoose(choice.value)}
            className={`rounded-xl border px-2 py-2 text-xs font-semibold ${
              marked ? markedClassName : 'border-line-strong bg-surface-raised text-fg-muted hover:text-fg-strong'
            }`}
          >
            {choice.label}
          </button>
        );
      })}
    </div>
  );
}

function Section({ icon, title, children }: { icon: ReactNode; title: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-3 border-line pt-5 first:pt-0 [&:not(:first-child)]:border-t">
      <h3 className="flex items-center gap-2 text-sm font-bold text-fg-strong">
        {icon}
        {title}
      </h3>
      {children}
    </section>
  );
}

/** The page's two preferences, the paired phone and how the vault is protected. */
export default function SettingsDialog({ onClose, autoLockMinutes, onChangeAutoLock, onOpenConnect, onUnpaired, vaultName }: Props) {
  const api = useVaultApi();
  const [device, setDevice] = useState<PairedDeviceInfo | null>(null);
  const [checking, setChecking] = useState(true);
  const [clipboardSeconds, setClipboardSeconds] = useState(() => readClipboardSeconds());
  const [saved, setSaved] = useState(false);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    let gone = false;
    api
      .hasPairedDevice()
      .then((found) => !gone && setDevice(found), () => undefined)
      .finally(() => !gone && setChecking(false));
    const pending = timers.current;
    return () => {
      gone = true;
      pending.forEach(clearTimeout);
      pending.clear();
    };
  }, [api]);

  // Each choice starts its own timer; the first one to end hides the notice.
  const showSaved = () => {
    setSaved(true);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setSaved(false);
    }, SAVED_NOTICE_MS);
    timers.current.add(timer);
  };

  const chooseAutoLock = (minutes: number) => {
    onChangeAutoLock(minutes);
    storeAutoLockMinutes(minutes);
    showSaved();
  };

  const chooseClipboard = (seconds: number) => {
    setClipboardSeconds(seconds);
    storeClipboardSeconds(seconds);
    showSaved();
  };

  const unpair = async () => {
    if (!window.confirm(UNPAIR_CONFIRMATION)) return;
    try {
      await api.unpairDevice();
    } catch {
      return; // the phone stays shown
    }
    setDevice(null);
    onUnpaired();
  };

  const pair = () => {
    onClose();
    onOpenConnect();
  };

  let phone;
  if (checking) {
    phone = <p className="text-xs text-fg-muted">Verificando dispositivos...</p>;
  } else if (device) {
    phone = (
      <div className="flex items-center justify-between gap-3 rounded-2xl border border-line-strong bg-surface-raised p-4">
        <div className="min-w-0">
          <p className="truncate text-sm font-bold text-fg-strong">{device.device_name}</p>
          <p className="text-xs text-ok">Pareado com sucesso para Face ID / Digital</p>
        </div>
        <button
          type="button"
          title="Desconectar celular"
          aria-label="Desconectar celular"
          onClick={() => void unpair()}
          className="rounded-xl p-2 text-fg-muted hover:bg-alert-fill/10 hover:text-danger"
        >
          <Trash2 size={16} aria-hidden />
        </button>
      </div>
    );
  } else {
    phone = (
      <div className="flex items-center justify-between gap-3 rounded-2xl border border-line bg-surface-raised/50 p-4">
        <div className="min-w-0">
          <p className="text-sm font-semibold text-fg-soft">Nenhum celular conectado.</p>
          <p className="text-xs text-fg-muted">Desbloqueie com biometria no Wi-Fi de casa.</p>
        </div>
        <button type="button" onClick={pair} className="btn-primary shrink-0 px-3 py-2 text-xs">
          Parear Celular
        </button>
      </div>
    );
  }

  return (
    <ModalFrame
      icon={Settings}
      iconTileClassName="border border-line-strong bg-surface-raised text-fg-dim"
      title="Configurações do Cofre"
      subtitle="Preferências de segurança e bloqueio automático"
      onClose={onClose}
      limitHeight
      footer={
        <div className="flex w-full items-center justify-between gap-3">
          <span role="status" className="flex items-center gap-1 text-xs font-semibold text-accent-text">
            {saved && (
              <>
                <Check size={14} aria-hidden />
                Preferências salvas!
              </>
            )}
          </span>
          <button type="button" onClick={onClose} className="btn-secondary px-4 py-2 text-xs font-semibold">
            Fechar
          </button>
        </div>
      }
    >
      <div className="flex flex-col gap-5">
        <Section icon={<Clock size={16} className="text-ok" aria-hidden />} title="Bloqueio automático por inatividade">
          <p className="text-xs text-fg-muted">
            O cofre será trancado e a chave mestra removida da memória RAM caso você fique sem interagir com o computador:
          </p>
          <ChoiceRow
            label="Bloqueio automático"
            choices={AUTOLOCK_CHOICES}
            current={autoLockMinutes}
            markedClassName="border-ok-fill bg-ok-fill/10 text-ok"
            onChoose={chooseAutoLock}
          />
        </Section>
        <Section icon={<Clipboard size={16} className="text-info" aria-hidden />} title="Limpeza da Área de Transferência">
          <p className="text-xs text-fg-muted">Tempo para apagar senhas copiadas da memória para outros apps não espionarem:</p>
          <ChoiceRow
            label="Limpeza da Área de Transferência"
            choices={CLIPBOARD_CHOICES}
            current={clipboardSeconds}
            markedClassName="border-info-fill bg-info-fill/10 text-info"
            onChoose={chooseClipboard}
          />
        </Section>
        <Section icon={<Smartphone size={16} className="text-ok" aria-hidden />} title="Desbloqueio Celular (Tarvek Connect)">
          {phone}
        </Section>
        <section className="flex flex-col gap-2 border-t border-line pt-5 text-xs text-fg-muted">
          <div className="flex justify-between gap-3">
            <span>Nome do Cofre:</span>
            <span className="truncate text-fg-strong">{vaultName}</span>
          </div>
          <div className="flex justify-between gap-3">
            <span>Criptografia:</span>
            <span className="font-mono text-[11px] text-accent-text">AES-256-GCM / Argon2id</span>
          </div>
          <div className="flex justify-between gap-3">
            <span>Armazenamento:</span>
            <span>Local (Zero-Knowledge)</span>
          </div>
        </section>
      </div>
    </ModalFrame>
  );
}
