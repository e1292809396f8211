// House rules a reviewer would otherwise check by eye: vault text is never markup, and colours come
// only from the theme's role tokens.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';

const SRC = join(import.meta.dirname, '..');

function sources(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sources(path);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

const files = sources(SRC).map((path) => ({ path: relative(SRC, path), text: readFileSync(path, 'utf8') }));

// Tailwind's palette by hue and shade (text-sky-400, hover:bg-rose-500/10), and white and black after a
// colour utility (bg-white/5); the theme (theme/theme.css) alone names them, behind role tokens.
const HUES = 'slate|gray|zinc|neutral|stone|red|orange|amber|yellow|lime|green|emerald|teal|cyan|sky|blue|indigo|violet|purple|fuchsia|pink|rose';
const COLOUR_UTILITIES = 'bg|text|border(?:-[xytrblse])?|from|via|to|ring|ring-offset|outline|shadow|inset-shadow|drop-shadow|fill|stroke|divide|placeholder|decoration|caret|accent';
const PALETTE_CLASS = new RegExp(
  `(?<![\\w-])(?:[\\w-]+:)*(?:[a-z]+(?:-[a-z]+)*-(?:${HUES})-(?:50|[1-9]00|950)|(?:${COLOUR_UTILITIES})-(?:white|black))(?:/[\\w.[\\]]+)?(?![\\w-])`,
  'g',
);

function paletteClasses(text: string): string[] {
  return text.match(PALETTE_CLASS) ?? [];
}

describe('page sources', () => {
  it.each([
    { rule: 'no raw HTML from React', pattern: /dangerouslySetInnerHTML/ },
    { rule: 'no markup writes', pattern: /\.(innerHTML|outerHTML)\s*=|insertAdjacentHTML|document\.write/ },
    { rule: 'no colour values in components', pattern: /#[0-9a-fA-F]{3,8}\b|\[#/, only: /\.tsx$/ },
    // A name on an element without a role is not read out (and axe counts it as a fault).
    { rule: 'no aria-label on spans or paragraphs', pattern: /<(?:span|p)\b(?:(?!role=)[^>])*\baria-label=/, only: /\.tsx$/ },
    { rule: 'no direct bridge use outside the gateway', pattern: /__TARVEK_BRIDGE__|from '.*\/bridge'/, except: /^api\/(bridge|vault-api)\.ts$/ },
  ])('$rule', ({ pattern, only, except }) => {
    const offenders = files
      .filter((f) => (!only || only.test(f.path)) && !(except && except.test(f.path)))
      .filter((f) => pattern.test(f.text))
      .map((f) => f.path);
    expect(offenders).toEqual([]);
  });
});

describe('palette classes', () => {
  it.each([
    { text: 'className="text-sky-400"', found: ['text-sky-400'] },
    { text: "tone: 'text-fg bg-emerald-500/15 hover:border-rose-500/50'", found: ['bg-emerald-500/15', 'hover:border-rose-500/50'] },
    { text: '`rounded ${on ? "print:text-slate-900" : ""}`', found: ['print:text-slate-900'] },
    { text: 'bg-white/[0.02] hover:bg-white/5 to-black text-white', found: ['bg-white/[0.02]', 'hover:bg-white/5', 'to-black', 'text-white'] },
    { text: 'text-kind-login bg-kind-login-fill/10 from-brand-from to-transparent bg-glare/5', found: [] },
    { text: 'font-black text-accent-text border-line-strong', found: [] },
  ])('finds $found in $text', ({ text, found }) => {
    expect(paletteClasses(text)).toEqual(found);
  });

  it('appear in no page source outside the theme', () => {
    const offenders = files.flatMap((f) => paletteClasses(f.text).map((name) => `${f.path}: ${name}`));
    expect(offenders, 'use a role token of theme/theme.css instead').toEqual([]);
  });
});
