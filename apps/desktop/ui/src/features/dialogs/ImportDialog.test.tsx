import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { ImportResult } from '../../api/types';
import { sampleVault, loginItem } from '../../test/records';
import ImportDialog, { NOTHING_FOUND, READING } from './ImportDialog';

const settle = () => act(async () => {});

function setup(importExport: (content: string, folder: string) => Promise<ImportResult> = async () => ({ count: 0, vault: sampleVault() })) {
  const props = { onClose: vi.fn(), onImportSuccess: vi.fn(), importExport: vi.fn(importExport) };
  const view = render(<ImportDialog {...props} />);
  return { ...props, view };
}

const button = () => screen.getByRole('button', { name: /Iniciar Importação|Importando/ });
const textArea = () => screen.getByLabelText('Ou cole o texto exportado diretamente:');
const type = (text: string) => fireEvent.change(textArea(), { target: { value: text } });

async function chooseFile(name: string, text: string) {
  const input = screen.getByLabelText('Arquivo Exportado (.csv ou .txt)', { selector: 'input' });
  fireEvent.change(input, { target: { files: [new File([text], name, { type: 'text/csv' })] } });
  await waitFor(() => expect(textArea()).toHaveValue(text));
}

describe('ImportDialog', () => {
  it('keeps the import button off until the text holds more than white space', () => {
    setup();
    expect(button()).toBeDisabled();
    type('  \n\t \n');
    expect(button()).toBeDisabled();
    type(' x ');
    expect(button()).toBeEnabled();
  });

  it('offers the four folders, Family first, and sends the text untrimmed with the chosen folder', async () => {
    const { importExport } = setup();
    const folder = screen.getByLabelText('Importar para qual pasta?');
    expect([...(folder as HTMLSelectElement).options].map((o) => [o.value, o.textContent])).toEqual([
      ['Family', '🏡 Casa & Família (Compartilhado)'],
      ['Personal', '👤 Minhas Coisas (Pessoal)'],
      ['Finance', '💳 Finanças & Cartões'],
      ['Work', '💼 Trabalho & Estudos'],
    ]);
    expect(folder).toHaveValue('Family');
    fireEvent.change(folder, { target: { value: 'Work' } });
    type(' url,user\n');
    fireEvent.click(button());
    await settle();
    expect(importExport).toHaveBeenCalledWith(' url,user\n', 'Work');
  });

  it('lets a chosen file replace typed text, and sends the file text as edited afterwards', async () => {
    const { importExport } = setup();
    type('digitado');
    await chooseFile('export.csv', 'Website name,Login\nMail,ana');
    expect(screen.getByText('export.csv')).toBeInTheDocument();
    expect(screen.queryByText('Clique para selecionar o arquivo exportado')).toBeNull();
    type('Website name,Login\nMail,bia');
    fireEvent.click(button());
    await settle();
    expect(importExport).toHaveBeenCalledWith('Website name,Login\nMail,bia', 'Family');
    expect(screen.getByText('export.csv')).toBeInTheDocument();
  });

  it('shows the chosen name and that it is reading before the text lands, and only the last choice lands', async () => {
    setup();
    type('digitado');
    const input = screen.getByLabelText('Arquivo Exportado (.csv ou .txt)', { selector: 'input' });
    fireEvent.change(input, { target: { files: [new File(['Website name\nPrimeiro'], 'primeiro.csv')] } });
    expect(screen.getByText('primeiro.csv')).toBeInTheDocument();
    expect(screen.getByText(READING)).toBeInTheDocument();
    expect(button()).toBeDisabled();
    fireEvent.change(input, { target: { files: [new File(['Website name\nSegundo'], 'segundo.csv')] } });
    await waitFor(() => expect(textArea()).toHaveValue('Website name\nSegundo'));
    await settle();
    expect(textArea()).toHaveValue('Website name\nSegundo');
    expect(screen.queryByText(READING)).toBeNull();
    expect(screen.getByText('segundo.csv')).toBeInTheDocument();
    expect(button()).toBeEnabled();
  });

  it('drops the name of a file it could not read, says so, and keeps the text it held', async () => {
    setup();
    type('digitado');
    const read = vi.spyOn(FileReader.prototype, 'readAsText').mockImplementation(function (this: FileReader) {
      setTimeout(() => this.onerror?.(new ProgressEvent('error') as ProgressEvent<FileReader>), 0);
    });
    const input = screen.getByLabelText('Arquivo Exportado (.csv ou .txt)', { selector: 'input' });
    fireEvent.change(input, { target: { files: [new File(['x'], 'sumiu.csv')] } });
    await screen.findByText('Erro ao importar: Arquivo inválido');
    read.mockRestore();
    expect(screen.queryByText('sumiu.csv')).toBeNull();
    expect(screen.getByText('Clique para selecionar o arquivo exportado')).toBeInTheDocument();
    expect(textArea()).toHaveValue('digitado');
    expect(screen.queryByText(READING)).toBeNull();
  });

  it('says nothing was found for zero items and stays open as it was', async () => {
    const { onImportSuccess, onClose } = setup();
    type('nada aqui');
    fireEvent.click(button());
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent(NOTHING_FOUND);
    expect(textArea()).toHaveValue('nada aqui');
    expect(button()).toBeEnabled();
    expect(onImportSuccess).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it.each([
    { failure: 'Cofre precisa estar desbloqueado para importar.', shown: 'Erro ao importar: Cofre precisa estar desbloqueado para importar.' },
    { failure: new Error('Erro de I/O de arquivo: disco cheio'), shown: 'Erro ao importar: Erro de I/O de arquivo: disco cheio' },
    { failure: undefined, shown: 'Erro ao importar: Arquivo inválido' },
  ])('shows a failure ($shown) until the next import starts', async ({ failure, shown }) => {
    let fail = true;
    setup(async () => {
      if (fail) throw failure;
      return new Promise<ImportResult>(() => undefined);
    });
    type('x');
    fireEvent.click(button());
    await settle();
    expect(screen.getByRole('alert')).toHaveTextContent(shown);
    type('y');
    await chooseFile('outro.txt', 'z');
    expect(screen.getByRole('alert')).toHaveTextContent(shown);
    fail = false;
    fireEvent.click(button());
    await settle();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('reads "Importando..." and allows no second import while one runs, and hands a success to the shell', async () => {
    let finish!: (result: ImportResult) => void;
    const { importExport, onImportSuccess } = setup(() => new Promise((resolve) => (finish = resolve)));
    type('x');
    fireEvent.click(button());
    expect(button()).toHaveTextContent('Importando...');
    expect(button()).toBeDisabled();
    fireEvent.click(button());
    expect(importExport).toHaveBeenCalledTimes(1);
    const vault = sampleVault([loginItem('a', 'Mail')]);
    await act(async () => finish({ count: 1, vault }));
    expect(onImportSuccess).toHaveBeenCalledWith(1, vault);
  });

  it('still hands the result to the shell when closed during the import, and shows no late failure', async () => {
    const answers: Array<{ resolve: (r: ImportResult) => void; reject: (e: unknown) => void }> = [];
    const { onClose, onImportSuccess, view } = setup(() => new Promise((resolve, reject) => answers.push({ resolve, reject })));
    type('x');
    fireEvent.click(button());
    fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    expect(onClose).toHaveBeenCalled();
    view.unmount();
    const vault = sampleVault([loginItem('a', 'Mail')]);
    await act(async () => answers[0]!.resolve({ count: 2, vault }));
    expect(onImportSuccess).toHaveBeenCalledWith(2, vault);
  });
});
