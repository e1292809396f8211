import { CircleCheck, Fingerprint, Laptop } from 'lucide-react';
import { useMemo, useState } from 'react';
import type { VaultItem } from '../vault/types';
import OpenableCard, { CardTitle } from './OpenableCard';
import ToolViewFrame, { CardGrid, EmptyToolView } from './ToolViewFrame';
import { countLabel, creationDay, passkeyItems, passkeyLines, searchPasskeys } from './tool-views';

type Props = {
  items: VaultItem[];
  onSelectItem: (item: VaultItem) => void;
  onNewPasskey: () => void;
};

/** The vault's passkey records as an inventory of cards; no credential is touched. */
export default function PasskeysView({ items, onSelectItem, onNewPasskey }: Props) {
  const [search, setSearch] = useState('');
  const passkeys = useMemo(() => passkeyItems(items), [items]);
  const shown = useMemo(() => searchPasskeys(passkeys, search), [passkeys, search]);

  return (
    <ToolViewFrame
      view="PASSKEYS"
      icon={Fingerprint}
      tileClassName="bg-brand-fill/15 text-brand"
      title="Chaves de Acesso (Passkeys)"
      countText={countLabel(passkeys.length, 'chave', 'chaves')}
      countClassName="bg-brand-fill/15 text-brand-soft"
      description="Autenticação sem senha (FIDO2 / WebAuthn) acionada pelo autenticador do sistema, com PIN ou biometria."
      searchPlaceholder="Pesquisar passkeys..."
      searchFocusClassName="focus:border-brand focus:ring-2 focus:ring-brand-fill/20"
      search={search}
      onSearchChange={setSearch}
      addLabel="Registrar Chave"
      addClassName="from-brand-deep to-brand-end"
      onAdd={onNewPasskey}
    >
      <section className="mb-6 flex flex-wrap items-center gap-4 rounded-2xl border border-caution-fill/20 bg-caution-fill/5 p-5">
        <span className="flex size-10 shrink-0 items-center justify-center rounded-xl bg-caution-fill/15 text-caution">
          <Laptop size={20} aria-hidden />
        </span>
        <div className="min-w-0 flex-1">
          <h2 className="text-sm font-bold text-caution-pale">Como funciona o login por PIN ou biometria?</h2>
          <p className="mt-1 text-xs text-fg-muted">
            Quando um site (como o Google) pede o PIN ou a digital do seu dispositivo, ele está usando o padrão universal{' '}
            <strong className="text-fg-soft">Passkey</strong>. A chave criptográfica fica guardada pelo autenticador do
            sistema (no computador, no celular ou numa chave de segurança). Ao digitar o PIN ou tocar na digital, o
            autenticador assina a autorização sem que nenhuma senha seja enviada ao site.
          </p>
        </div>
        <span className="flex shrink-0 items-center gap-1.5 rounded-full bg-ok-fill/15 px-3 py-1 text-xs font-semibold text-ok-soft">
          <CircleCheck size={14} aria-hidden />
          Resistente a Phishing
        </span>
      </section>

      {shown.length === 0 ? (
        <EmptyToolView
          icon={Fingerprint}
          heading="Nenhuma chave de acesso cadastrada"
          text="Cadastre suas chaves registradas no autenticador do sistema ou em navegadores para manter seu inventário centralizado no Tarvek."
          buttonLabel="Registrar Passkey Manual"
          buttonIconClassName="text-kind-passkey"
          onButton={onNewPasskey}
        />
      ) : (
        <CardGrid label="Chaves de acesso">
          {shown.map((item, index) => {
            const { domain, account } = passkeyLines(item);
            return (
              <OpenableCard
                // Imported vaults may repeat an id.
                key={`${index}:${item.id}`}
                className="hover:border-kind-passkey-fill/60"
                onOpen={() => onSelectItem(item)}
              >
                <div className="flex items-start gap-3">
                  <span className="flex size-10 shrink-0 items-center justify-center rounded-xl bg-kind-passkey-fill/15 text-kind-passkey">
                    <Fingerprint size={20} aria-hidden />
                  </span>
                  <div className="min-w-0 flex-1">
                    <CardTitle title={item.title} onOpen={() => onSelectItem(item)} />
                    <p title={domain} className="truncate text-xs text-fg-muted">
                      {domain}
                    </p>
                  </div>
                  <span className="shrink-0 rounded-full bg-brand-fill/15 px-2 py-0.5 text-[10px] font-bold whitespace-nowrap text-brand-soft">
                    Sem senha
                  </span>
                </div>
                <dl className="space-y-1 rounded-xl border border-line bg-page px-4 py-3 text-xs">
                  <div className="flex justify-between gap-2">
                    <dt className="shrink-0 text-fg-faint">Usuário / Conta:</dt>
                    <dd title={account} className="truncate font-semibold text-fg-soft">
                      {account}
                    </dd>
                  </div>
                  <div className="flex justify-between gap-2">
                    <dt className="shrink-0 text-fg-faint">Tipo:</dt>
                    <dd className="font-semibold text-fg-soft">WebAuthn / FIDO2</dd>
                  </div>
                </dl>
                <div className="flex items-center justify-between text-[11px] text-fg-faint">
                  <span>Criada em {creationDay(item.created_at)}</span>
                  <span className="text-caution-soft hover:underline">Detalhes</span>
                </div>
              </OpenableCard>
            );
          })}
        </CardGrid>
      )}
    </ToolViewFrame>
  );
}
