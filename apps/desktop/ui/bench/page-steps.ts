// The benchmark's steps, run inside the page: each acts as a person would (clicks, typed text) and
// measures from the action to the first frame drawn after the screen shows its result. The function
// is sent to the page as source text, so it uses nothing from outside its own body.

export type StepRequest =
  | { step: 'bareUnlock'; master: string }
  | { step: 'bareSave' }
  | { step: 'unlock'; master: string }
  | { step: 'search'; text: string }
  | { step: 'open'; index: number }
  | { step: 'star'; index: number }
  | { step: 'save'; index: number; title: string }
  | { step: 'elements' }
  | { step: 'openDialog'; what: PaintedDialog; index: number }
  | { step: 'closeDialog' }
  | { step: 'show'; screen: RestScreen }
  | { step: 'openEditor'; kind: EditorKind }
  | { step: 'editorFields' }
  | { step: 'readyField'; label: string; text: string }
  | { step: 'closeEditor' }
  // Set-up for a driver that has no locators of its own (WebDriver): these time nothing.
  | { step: 'create'; master: string }
  | { step: 'seed'; master: string; items: unknown[] }
  | { step: 'showAll' }
  | { step: 'lock' };

/** What the paint benchmark opens: an item's detail from the list, or a dialog from the sidebar. */
export type PaintedDialog = 'item' | 'generator' | 'settings';

/** Where the rest benchmark leaves the window alone. */
export type RestScreen = 'dashboard' | 'authenticator' | 'list' | 'health' | 'lock';

/** The editor's forms: the six kinds a new item can be, and a personal document (edited only; the first row). */
export type EditorKind = 'Senha' | 'Cartão' | 'Endereço' | 'Passkey' | 'Nota' | 'Wi-Fi' | 'Documento';

/**
 * Milliseconds, or for `elements` a count, for `search` one figure per key, and for `unlock` the times
 * to the dashboard and to the first row and the time its `unlock_vault` call took, and for `openDialog`
 * the wall-clock time of the click (as an outside observer's clock reads it) and the milliseconds to
 * the first frame begun after the dialog was in the document; for `editorFields` the labels of the
 * editor's text fields, for `readyField` the field's place in the window (x, y, width, height) and its
 * longest text (-1 for none).
 */
export type StepAnswer = number | number[] | string[];

export async function pageStep(request: StepRequest): Promise<StepAnswer> {
  type Bridge = { invoke(cmd: string, args: object): Promise<unknown> };
  const bridge = (window as unknown as { __TARVEK_BRIDGE__: Bridge }).__TARVEK_BRIDGE__;
  const held = window as unknown as { __benchVault?: unknown };

  // The next frame: its callback runs as the browser begins to draw what the document now holds.
  const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
  const until = (done: () => boolean, what: string) =>
    new Promise<void>((resolve, reject) => {
      if (done()) return resolve();
      const timer = setTimeout(() => {
        observer.disconnect();
        reject(new Error(`timed out waiting for ${what}`));
      }, 120_000);
      const observer = new MutationObserver(() => {
        if (!done()) return;
        observer.disconnect();
        clearTimeout(timer);
        resolve();
      });
      observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
    });
  const timed = async (act: () => void, done: () => boolean, what: string) => {
    const start = performance.now();
    act();
    await until(done, what);
    await frame();
    return performance.now() - start;
  };
  const buttonNamed = (name: string, within: ParentNode = document) =>
    [...within.querySelectorAll<HTMLButtonElement>('button')].find(
      (b) => b.getAttribute('aria-label') === name || (b.textContent ?? '').trim().startsWith(name),
    );
  const mustButton = (name: string, within?: ParentNode) => {
    const button = buttonNamed(name, within);
    if (!button) throw new Error(`no button "${name}"`);
    return button;
  };
  const fieldLabelled = (text: string) => {
    const label = [...document.querySelectorAll('label')].find((l) => (l.textContent ?? '').trim().startsWith(text));
    const field = (label?.control ?? document.querySelector(`[aria-label="${text}"]`)) as HTMLInputElement | null;
    if (!field) throw new Error(`no field "${text}"`);
    return field;
  };
  // What typing does to a field React controls: the new value, then an input event.
  const type = (field: HTMLInputElement, value: string) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set?.call(field, value);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const row = (index: number) => document.querySelector<HTMLElement>(`li[data-index="${index}"]`);
  const dialog = () => document.querySelector('[role="dialog"]');

  switch (request.step) {
    case 'bareUnlock': {
      const start = performance.now();
      held.__benchVault = await bridge.invoke('unlock_vault', { masterPassword: request.master });
      return performance.now() - start;
    }
    case 'bareSave': {
      const start = performance.now();
      await bridge.invoke('save_vault', { vault: held.__benchVault });
      const time = performance.now() - start;
      // A second copy of the vault would count in the page's memory.
      delete held.__benchVault;
      return time;
    }
    case 'unlock': {
      type(fieldLabelled('Digite sua Senha Mestra para Desbloquear'), request.master);
      const start = performance.now();
      mustButton('Desbloquear Cofre').click();
      await until(() => !!document.querySelector('h1') && (document.querySelector('h1')?.textContent ?? '').includes('Painel Principal'), 'the dashboard');
      await frame();
      const dashboard = performance.now() - start;
      mustButton('Todas as entradas').click();
      await until(() => row(0) !== null, 'the first row');
      await frame();
      const call = (window as unknown as { __benchCalls?: Record<string, { start: number; end: number }> }).__benchCalls?.unlock_vault;
      const inBridge = call && call.start >= start ? call.end - call.start : Number.NaN;
      return [dashboard, performance.now() - start, inBridge];
    }
    case 'search': {
      const field = fieldLabelled('Pesquisar');
      const perKey: number[] = [];
      for (let n = 1; n <= request.text.length; n += 1) {
        const typed = request.text.slice(0, n);
        const needle = typed.toLowerCase();
        perKey.push(
          await timed(
            () => type(field, typed),
            () => {
              const first = row(0);
              return first === null ? !!document.querySelector('main p') : (first.textContent ?? '').toLowerCase().includes(needle) || needle.trim() === '';
            },
            `the list for "${typed}"`,
          ),
        );
      }
      type(field, '');
      await frame();
      return perKey;
    }
    case 'open': {
      const time = await timed(() => row(request.index)?.querySelector<HTMLElement>('[data-row-title]')?.click(), () => dialog() !== null, 'the detail');
      mustButton('Fechar', dialog() ?? document).click();
      await until(() => dialog() === null, 'the detail to close');
      return time;
    }
    case 'star': {
      const star = () => row(request.index)?.querySelector<HTMLElement>('button[aria-pressed]');
      const was = star()?.getAttribute('aria-pressed');
      return timed(() => star()?.click(), () => star()?.getAttribute('aria-pressed') !== was, 'the star');
    }
    case 'save': {
      row(request.index)?.querySelector<HTMLElement>('[data-row-title]')?.click();
      await until(() => dialog() !== null, 'the detail');
      mustButton('Editar item', dialog() ?? document).click();
      await until(() => !!dialog() && !!buttonNamed('Salvar no Cofre', dialog() ?? document), 'the editor');
      type(fieldLabelled('Título / Nome do Serviço *'), request.title);
      await frame();
      return timed(() => mustButton('Salvar no Cofre', dialog() ?? document).click(), () => dialog() === null, 'the editor to close');
    }
    case 'elements':
      return document.getElementsByTagName('*').length;
    case 'openDialog': {
      const target =
        request.what === 'item'
          ? row(request.index)?.querySelector<HTMLElement>('[data-row-title]')
          : mustButton(request.what === 'generator' ? 'Gerador de Senhas' : 'Configurações');
      if (!target) throw new Error(`nothing to click for ${request.what}`);
      const clickedAt = Date.now();
      const time = await timed(() => target.click(), () => dialog() !== null, `the ${request.what} dialog`);
      return [clickedAt, time];
    }
    case 'closeDialog':
      mustButton('Fechar', dialog() ?? document).click();
      await until(() => dialog() === null, 'the dialog to close');
      await frame();
      return 0;
    case 'create': {
      await until(() => !!buttonNamed('Criar Cofre'), 'the create form');
      type(fieldLabelled('Nome do Cofre'), 'Cofre Bench');
      type(fieldLabelled('Crie sua Senha Mestra *'), request.master);
      type(fieldLabelled('Confirme a Senha Mestra *'), request.master);
      await frame();
      mustButton('Criar Cofre').click();
      await until(() => (document.querySelector('h1')?.textContent ?? '').includes('Painel Principal'), 'the dashboard');
      return 0;
    }
    case 'seed': {
      const vault = (await bridge.invoke('unlock_vault', { masterPassword: request.master })) as object;
      await bridge.invoke('save_vault', { vault: { ...vault, items: request.items } });
      mustButton('Bloquear Cofre').click();
      await until(() => !!buttonNamed('Desbloquear Cofre'), 'the lock screen');
      type(fieldLabelled('Digite sua Senha Mestra para Desbloquear'), request.master);
      await frame();
      mustButton('Desbloquear Cofre').click();
      await until(() => (document.querySelector('h1')?.textContent ?? '').includes('Painel Principal'), 'the dashboard');
      return 0;
    }
    case 'lock':
      mustButton('Bloquear Cofre').click();
      await until(() => !!buttonNamed('Desbloquear Cofre'), 'the lock screen');
      return 0;
    case 'showAll':
      mustButton('Todas as entradas').click();
      await until(() => row(0) !== null || (document.body.textContent ?? '').includes('Nenhum item encontrado'), 'the list');
      await frame();
      return 0;
    case 'show': {
      if (dialog()) {
        mustButton('Fechar', dialog() ?? document).click();
        await until(() => dialog() === null, 'the dialog to close');
      }
      const heading = (text: string) => (document.querySelector('h1')?.textContent ?? '').includes(text);
      if (request.screen === 'lock') {
        mustButton('Bloquear Cofre').click();
        await until(() => !!buttonNamed('Desbloquear Cofre'), 'the lock screen');
      } else if (request.screen === 'list') {
        mustButton('Todas as entradas').click();
        await until(() => row(0) !== null, 'the list');
      } else if (request.screen === 'authenticator') {
        mustButton('Autenticador (2FA)').click();
        await until(() => heading('Autenticador') && /\d{3} \d{3}/.test(document.querySelector('main')?.textContent ?? ''), 'the codes');
      } else {
        mustButton('Principal').click();
        await until(() => heading('Painel Principal'), 'the dashboard');
        if (request.screen === 'health') {
          mustButton('Diagnóstico do Cofre').click();
          await until(() => dialog() !== null, 'the health dialog');
        }
      }
      await frame();
      return 0;
    }
    case 'openEditor': {
      if (request.kind === 'Documento') {
        row(0)?.querySelector<HTMLElement>('[data-row-title]')?.click();
        await until(() => !!dialog() && !!buttonNamed('Editar item', dialog() ?? document), 'the detail');
        mustButton('Editar item', dialog() ?? document).click();
      } else {
        mustButton('Novo Item').click();
        await until(() => !!dialog() && !!buttonNamed('Salvar no Cofre', dialog() ?? document), 'the editor');
        mustButton(request.kind, dialog()?.querySelector('[role="group"]') ?? document).click();
      }
      await until(() => !!dialog() && !!buttonNamed('Salvar no Cofre', dialog() ?? document), 'the editor');
      await frame();
      return 0;
    }
    case 'editorFields':
      return [...(dialog()?.querySelectorAll<HTMLElement>('input, textarea') ?? [])]
        .map((field) => field.getAttribute('aria-label') ?? '')
        .filter((label) => label !== '');
    case 'readyField': {
      // The field holds `text` and the keyboard, with its caret at the end, in view; where it is in the window.
      const field = dialog()?.querySelector<HTMLInputElement>(`[aria-label="${request.label}"]`);
      if (!field) throw new Error(`no field "${request.label}"`);
      field.scrollIntoView({ block: 'center' });
      field.focus();
      const setter = Object.getOwnPropertyDescriptor(field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype, 'value')?.set;
      setter?.call(field, request.text);
      field.dispatchEvent(new Event('input', { bubbles: true }));
      field.setSelectionRange(field.value.length, field.value.length);
      await frame();
      const box = field.getBoundingClientRect();
      return [box.left, box.top, box.width, box.height, field.maxLength];
    }
    case 'closeEditor':
      mustButton('Cancelar', dialog() ?? document).click();
      await until(() => dialog() === null, 'the editor to close');
      await frame();
      return 0;
  }
}
