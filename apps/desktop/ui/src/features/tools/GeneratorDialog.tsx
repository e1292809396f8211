import { Check, Copy, RefreshCw, Sparkles } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useVaultApi } from '../../api/VaultApiProvider';
import { announce } from '../../lib/announce';
import { copyToClipboard } from '../../lib/clipboard';
import ModalFrame from '../../ui/ModalFrame';
import { useCopiedMark } from '../vault/useCopiedMark';
import {
  INITIAL_SETTINGS,
  LENGTH_RANGE,
  WORD_RANGE,
  generatorRequest,
  type GeneratorMode,
  type GeneratorSettings,
} from './generator-settings';

type Props = { onClose: () => void };

const TABS: { mode: GeneratorMode; label: string }[] = [
  { mode: 'random', label: '🔒 Senha de Alta Segurança' },
  { mode: 'passphrase', label: '🏡 Frase Doméstica (Fácil de Falar)' },
];

/** The stand-alone generator: the value leaves the dialog only by copying. */
export default function GeneratorDialog({ onClose }: Props) {
  const api = useVaultApi();
  const [settings, setSettings] = useState<GeneratorSettings>(INITIAL_SETTINGS);
  const [text, setText] = useState('');
  const [copied, markCopied] = useCopiedMark();
  // Answers are numbered so that only one newer than the shown text replaces it: after a quick
  // series of changes the box holds the text of the last settings.
  const issued = useRef(0);
  const applied = useRef(0);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const generate = useCallback(
    (current: GeneratorSettings) => {
      issued.current += 1;
      const number = issued.current;
      const request = generatorRequest(current);
      const answer =
        request.kind === 'random' ? api.generateRandomPassword(request.options) : api.generatePassphrase(request.options);
      answer.then(
        (value) => {
          if (!mounted.current || number <= applied.current) return;
          applied.current = number;
          setText(value);
        },
        // The gateway falls back to the page's own generators; should it fail anyway, keep the text.
        () => undefined,
      );
    },
    [api],
  );

  useEffect(() => generate(settings), [generate, settings]);

  const change = (patch: Partial<GeneratorSettings>) => setSettings((s) => ({ ...s, ...patch }));
  const copy = () => {
    copyToClipboard(text, 'Senha copiada');
    markCopied('result');
  };

  return (
    <ModalFrame
      icon={Sparkles}
      iconTileClassName="bg-caution-fill/15 text-caution"
      title="Gerador de Senhas Tarvek"
      subtitle="Gere senhas impenetráveis ou fáceis de memorizar"
      onClose={onClose}
    >
      <div className="space-y-5">
        <div role="tablist" aria-label="Tipo de senha" className="grid grid-cols-2 gap-1 rounded-xl bg-field p-1">
          {TABS.map((tab) => (
            <button
              key={tab.mode}
              type="button"
              role="tab"
              aria-selected={settings.mode === tab.mode}
              onClick={() => change({ mode: tab.mode })}
              className={`rounded-lg px-2 py-2 text-xs font-bold ${
                settings.mode === tab.mode ? 'bg-accent text-on-accent' : 'text-fg-muted hover:text-fg'
              }`}
            >
              {tab.label}
            </button>
          ))}
        </div>

        <div className="flex items-center gap-3 rounded-2xl border border-line bg-page p-4">
          {/* Not a live region: a new password is not read out by itself ("Gerar outra" announces one). */}
          <div
            role="group"
            aria-label="Senha gerada"
            className="min-h-8 min-w-0 flex-1 font-mono text-xl font-semibold tracking-wider break-all text-accent-text select-all"
          >
            {text}
          </div>
          <div className="flex shrink-0 gap-2">
            <button
              type="button"
              title="Gerar outra"
              aria-label="Gerar outra"
              onClick={() => {
                generate(settings);
                announce('Nova senha gerada');
              }}
              className="btn-secondary flex size-10 items-center justify-center hover:text-fg-strong"
            >
              <RefreshCw size={18} aria-hidden />
            </button>
            <button
              type="button"
              title="Copiar senha"
              aria-label={copied === 'result' ? 'Copiado' : 'Copiar senha'}
              disabled={text === ''}
              onClick={copy}
              className="btn-primary flex size-10 items-center justify-center"
            >
              {copied === 'result' ? <Check size={18} aria-hidden /> : <Copy size={18} aria-hidden />}
            </button>
          </div>
        </div>

        {settings.mode === 'random' ? (
          <div className="space-y-4">
            <Slider
              label="Comprimento"
              unit="caracteres"
              value={settings.length}
              range={LENGTH_RANGE}
              onChange={(length) => change({ length })}
            />
            <div className="grid grid-cols-2 gap-3">
              <Tick label="Maiúsculas (A-Z)" checked={settings.uppercase} onChange={(uppercase) => change({ uppercase })} />
              <Tick label="Minúsculas (a-z)" checked={settings.lowercase} onChange={(lowercase) => change({ lowercase })} />
              <Tick label="Números (0-9)" checked={settings.numbers} onChange={(numbers) => change({ numbers })} />
              <Tick label="Símbolos (!@#$)" checked={settings.symbols} onChange={(symbols) => change({ symbols })} />
            </div>
          </div>
        ) : (
          <div className="space-y-4">
            <Slider
              label="Quantidade de Palavras"
              unit="palavras"
              value={settings.wordCount}
              range={WORD_RANGE}
              onChange={(wordCount) => change({ wordCount })}
            />
            <Tick
              row
              label="Incluir número no final"
              checked={settings.includeNumber}
              onChange={(includeNumber) => change({ includeNumber })}
            />
            <Tick
              row
              label="Incluir símbolo especial"
              checked={settings.includeSymbol}
              onChange={(includeSymbol) => change({ includeSymbol })}
            />
          </div>
        )}
      </div>
    </ModalFrame>
  );
}

type SliderProps = {
  label: string;
  unit: string;
  value: number;
  range: { min: number; max: number };
  onChange: (value: number) => void;
};

function Slider({ label, unit, value, range, onChange }: SliderProps) {
  return (
    <label className="block space-y-2">
      <span className="flex items-center justify-between text-sm font-semibold text-fg-soft">
        {label}
        <span className="font-mono text-accent-text">
          {value} {unit}
        </span>
      </span>
      <input
        type="range"
        min={range.min}
        max={range.max}
        step={1}
        value={value}
        onChange={(event) => onChange(Number(event.target.value))}
        className="w-full accent-accent"
      />
    </label>
  );
}

type TickProps = { label: string; checked: boolean; onChange: (checked: boolean) => void; row?: boolean };

function Tick({ label, checked, onChange, row = false }: TickProps) {
  const box = (
    <input
      type="checkbox"
      checked={checked}
      onChange={(event) => onChange(event.target.checked)}
      className="size-4 accent-accent"
    />
  );
  return row ? (
    <label className="flex items-center justify-between rounded-xl border border-line bg-field px-4 py-3 text-sm text-fg-soft">
      {label}
      {box}
    </label>
  ) : (
    <label className="flex items-center gap-2 rounded-xl border border-line bg-field px-3 py-2.5 text-sm text-fg-soft">
      {box}
      {label}
    </label>
  );
}
