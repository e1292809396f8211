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

describe('page sources', () => {
  it.each([
    { rule: 'no raw HTML from React', pattern: /dangerouslySetInnerHTML/ },
    { rule: 'no markup writes', pattern: /\.(innerHTML|outerHTML)\s*=|insertAdjacentHTML|document\.write/ },
    { rule: 'no colour values in components', pattern: /#[0-9a-fA-F]{3,8}\b|\[#/, only: /\.tsx$/ },
    { rule: 'no direct bridge use outside the gateway', pattern: /__TARVEK_BRIDGE__|from '.*\/bridge'/, except: /^api\/(bridge|vault-api)\.ts$/ },
  ])('$rule', ({ pattern, only, except }) => {
    const offenders = files
      .filter((f) => (!only || only.test(f.path)) && !(except && except.test(f.path)))
      .filter((f) => pattern.test(f.text))
      .map((f) => f.path);
    expect(offenders).toEqual([]);
  });
});
