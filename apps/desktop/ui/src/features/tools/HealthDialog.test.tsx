import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { BreachOutcome } from '../../api/vault-api';
import { createFakeApi } from '../../test/fake-api';
import { renderWithApi } from '../../test/renderWithApi';
import { login, note } from '../../test/records';
import type { VaultItem } from '../vault/types';
import HealthDialog from './HealthDialog';

const settle = () => act(async () => {});
const SECRET = 'JBSWY3DPEHPK3PXP';
const good = (title: string, password: string) => login({ password, totp_secret: SECRET }, { title });

describe('HealthDialog', () => {
  const show = (items: VaultItem[], api = createFakeApi()) => {
    const onClose = vi.fn();
    const onSelectItem = vi.fn();
    const view = renderWithApi(<HealthDialog items={items} onClose={onClose} onSelectItem={onSelectItem} />, api);
    return { api, onClose, onSelectItem, ...view };
  };
  const score = () => document.querySelector('[data-slot="score"]')?.textContent;
  const verdict = () => document.querySelector('[data-slot="verdict"]')?.textContent;
  const section = (name: RegExp) => screen.getByRole('region', { name });
  const check = () => fireEvent.click(screen.getByRole('button', { name: /Verificar Agora/ }));

  it('scores an empty vault 100% with the all-clear block and no lists', () => {
    show([note('x')]);
    expect(score()).toBe('100%');
    expect(verdict()).toBe('Excelente!');
    expect(screen.getByText('Parabéns! Suas senhas estão ótimas.')).toBeInTheDocument();
    expect(screen.queryByText(/Senhas Curtas/)).not.toBeInTheDocument();
    expect(screen.queryByText(/Senhas Repetidas/)).not.toBeInTheDocument();
    expect(screen.queryByText(/Contas sem 2FA/)).not.toBeInTheDocument();
  });

  it('lists the first three of seven short logins under a heading counting seven', () => {
    show(Array.from({ length: 7 }, (_, i) => good(`Curta ${i}`, `abc${i}`)));
    const short = section(/Senhas Curtas ou Fáceis de Adivinhar \(7\)/);
    expect(within(short).getAllByRole('button').map((b) => b.textContent)).toEqual([
      'Curta 0Fortalecer com 1 clique',
      'Curta 1Fortalecer com 1 clique',
      'Curta 2Fortalecer com 1 clique',
    ]);
    expect(score()).toBe('25%');
    expect(verdict()).toBe('Atenção necessária');
    expect(screen.queryByText('Parabéns! Suas senhas estão ótimas.')).not.toBeInTheDocument();
  });

  it('lists both logins sharing a password and the logins without a second factor', () => {
    show([good('A', 'senha-compartilhada'), good('B', 'senha-compartilhada'), login({ password: 'outra-senha-boa', totp_secret: '' }, { title: 'C' })]);
    expect(score()).toBe('80%');
    expect(verdict()).toBe('Bom, mas pode melhorar');
    expect(within(section(/Senhas Repetidas \(2\)/)).getAllByRole('button')).toHaveLength(2);
    expect(within(section(/Contas sem 2FA \/ Duas Etapas \(1\)/)).getByRole('button')).toHaveTextContent('CConfigurar 2FA');
  });

  it('closes itself, then opens the detail of a clicked row', () => {
    const weak = good('Fraca', '123');
    const { onClose, onSelectItem } = show([weak]);
    const order: string[] = [];
    onClose.mockImplementation(() => order.push('close'));
    onSelectItem.mockImplementation(() => order.push('select'));
    fireEvent.click(within(section(/Senhas Curtas/)).getByRole('button'));
    expect(order).toEqual(['close', 'select']);
    expect(onSelectItem).toHaveBeenCalledWith(weak);
  });

  it('checks one login at a time, skips empty passwords, and lists the found ones with Brazilian counts', async () => {
    const outcomes: Record<string, BreachOutcome> = {
      'vazada-muito': { checked: true, count: 3861493 },
      'nao-listada-1': { checked: true, count: null },
      'so-preenchimento': { checked: true, count: 0 },
      'vazada-pouco': { checked: true, count: 2 },
    };
    let outstanding = 0;
    let most = 0;
    const api = createFakeApi({
      lookUpPasswordBreach: async (password) => {
        outstanding += 1;
        most = Math.max(most, outstanding);
        await Promise.resolve();
        outstanding -= 1;
        return outcomes[password]!;
      },
    });
    const items = [
      good('Banco', 'vazada-muito'),
      good('Vazio', ''),
      good('Limpa', 'nao-listada-1'),
      good('Filler', 'so-preenchimento'),
      good('Loja', 'vazada-pouco'),
    ];
    const { onSelectItem } = show(items, api);
    check();
    expect(screen.getByRole('button', { name: /Verificando\.\.\./ })).toBeDisabled();
    await settle();
    expect(api.lookUpPasswordBreach.mock.calls.map(([p]) => p)).toEqual(['vazada-muito', 'nao-listada-1', 'so-preenchimento', 'vazada-pouco']);
    expect(most).toBe(1);
    const monitor = section(/Monitor de Vazamentos/);
    expect(within(monitor).getByText('2 Senha(s) Comprometida(s) Encontrada(s)!')).toBeInTheDocument();
    expect(within(monitor).getByText('Vazada 3.861.493 vezes na internet!')).toBeInTheDocument();
    expect(within(monitor).getByText('Vazada 2 vezes na internet!')).toBeInTheDocument();
    expect(within(monitor).queryByText(/Nenhuma senha sua apareceu/)).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: /Verificar Agora/ })).toBeEnabled();
    fireEvent.click(within(monitor).getByRole('button', { name: /Loja/ }));
    expect(onSelectItem).toHaveBeenCalledWith(items[4]);
  });

  it('claims no leaks only when every login was checked', async () => {
    const api = createFakeApi({ lookUpPasswordBreach: async () => ({ checked: true, count: null }) });
    show([good('A', 'senha-um-longa'), good('B', 'senha-dois-longa')], api);
    check();
    await settle();
    expect(screen.getByText('Nenhuma senha sua apareceu em vazamentos conhecidos da internet!')).toBeInTheDocument();
  });

  it.each([
    {
      name: 'every request failed',
      outcomes: [{ checked: false }, { checked: false }] as BreachOutcome[],
      shown: 'Não foi possível verificar 2 senha(s).',
      found: null,
    },
    {
      name: 'one request failed, one password was found',
      outcomes: [{ checked: false }, { checked: true, count: 9 }] as BreachOutcome[],
      shown: 'Não foi possível verificar 1 senha(s).',
      found: '1 Senha(s) Comprometida(s) Encontrada(s)!',
    },
  ])('reports the unchecked passwords when $name', async ({ outcomes, shown, found }) => {
    const queue = [...outcomes];
    const api = createFakeApi({ lookUpPasswordBreach: async () => queue.shift()! });
    show([good('A', 'senha-um-longa'), good('B', 'senha-dois-longa')], api);
    check();
    await settle();
    expect(screen.getByRole('status')).toHaveTextContent(shown);
    expect(screen.queryByText(/Nenhuma senha sua apareceu/)).not.toBeInTheDocument();
    if (found) expect(screen.getByText(found)).toBeInTheDocument();
  });

  it('warns, counts the login as unchecked and goes on when the call itself fails', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    let first = true;
    const api = createFakeApi({
      lookUpPasswordBreach: async () => {
        if (first) {
          first = false;
          throw new Error('quebrou');
        }
        return { checked: true, count: 5 };
      },
    });
    show([good('A', 'senha-um-longa'), good('B', 'senha-dois-longa')], api);
    check();
    await settle();
    expect(warn).toHaveBeenCalledWith('Erro ao verificar item:', 'A', expect.any(Error));
    expect(screen.getByText('Vazada 5 vezes na internet!')).toBeInTheDocument();
    expect(screen.getByRole('status')).toHaveTextContent('Não foi possível verificar 1 senha(s).');
  });

  it('runs the whole check again on a new press and replaces the results', async () => {
    let count: number | null = 4;
    const api = createFakeApi({ lookUpPasswordBreach: async () => ({ checked: true, count }) });
    show([good('A', 'senha-um-longa')], api);
    check();
    await settle();
    expect(screen.getByText('Vazada 4 vezes na internet!')).toBeInTheDocument();
    count = null;
    check();
    await settle();
    expect(screen.queryByText(/Vazada/)).not.toBeInTheDocument();
    expect(screen.getByText(/Nenhuma senha sua apareceu/)).toBeInTheDocument();
    expect(api.lookUpPasswordBreach).toHaveBeenCalledTimes(2);
  });

  it('sends nothing more once closed mid-run', async () => {
    const answers: ((o: BreachOutcome) => void)[] = [];
    const api = createFakeApi({ lookUpPasswordBreach: () => new Promise((resolve) => answers.push(resolve)) });
    const errors = vi.spyOn(console, 'error');
    const { unmount } = show([good('A', 'senha-um-longa'), good('B', 'senha-dois-longa'), good('C', 'senha-tres-longa')], api);
    check();
    expect(api.lookUpPasswordBreach).toHaveBeenCalledTimes(1);
    unmount();
    await act(async () => answers[0]!({ checked: true, count: 3 }));
    await settle();
    expect(api.lookUpPasswordBreach).toHaveBeenCalledTimes(1);
    expect(errors).not.toHaveBeenCalled();
  });
});
