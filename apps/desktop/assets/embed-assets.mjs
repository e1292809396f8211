// Turns the page's build output into a C++ source holding the table of embedded assets:
//   node embed-assets.mjs <dist dir> <output .cpp>
// Each script file also carries its SHA-256 digest in the form the content security policy takes.
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, writeFileSync, statSync } from 'node:fs';
import { join, relative, sep } from 'node:path';

const [distDir, outFile] = process.argv.slice(2);
if (!distDir || !outFile) {
  console.error('usage: node embed-assets.mjs <dist dir> <output .cpp>');
  process.exit(2);
}

const listFiles = (dir) =>
  readdirSync(dir)
    .sort()
    .flatMap((name) => {
      const path = join(dir, name);
      return statSync(path).isDirectory() ? listFiles(path) : [path];
    });

// A C++ string literal of the bytes: octal escapes always take three digits, so no escape runs into
// the next character; '?' is escaped so no trigraph can form.
const literal = (bytes) => {
  const lines = [];
  for (let start = 0; start < bytes.length; start += 96) {
    let line = '';
    for (const byte of bytes.subarray(start, start + 96)) {
      const printable = byte >= 0x20 && byte < 0x7f && byte !== 0x22 && byte !== 0x5c && byte !== 0x3f;
      line += printable ? String.fromCharCode(byte) : '\\' + byte.toString(8).padStart(3, '0');
    }
    lines.push(`"${line}"`);
  }
  return lines.length ? lines.join('\n    ') : '""';
};

const files = listFiles(distDir);
if (!files.some((file) => relative(distDir, file) === 'index.html')) {
  console.error(`embed-assets: ${distDir} has no index.html`);
  process.exit(1);
}

const parts = [
  '// Generated from the page build by embed-assets.mjs; do not edit.',
  '#include "apps/desktop/assets/embedded_assets.h"',
  '',
  'namespace tarvek::app {',
  'namespace {',
  '',
];
const rows = [];
files.forEach((file, index) => {
  const bytes = readFileSync(file);
  const path = '/' + relative(distDir, file).split(sep).join('/');
  const digest = /\.m?js$/.test(path)
    ? `'sha256-${createHash('sha256').update(bytes).digest('base64')}'`
    : '';
  parts.push(`constexpr char asset_${index}[] =\n    ${literal(bytes)};`);
  rows.push(
    `    {${JSON.stringify(path)}, std::string_view(asset_${index}, ${bytes.length}), ${JSON.stringify(digest)}},`,
  );
});
parts.push('', 'constexpr EmbeddedAsset table[] = {', ...rows, '};', '', '}  // namespace', '');
parts.push('AssetTable embedded_assets() { return table; }', '', '}  // namespace tarvek::app', '');
writeFileSync(outFile, parts.join('\n'));
