// The breached-password exchange: only the 5-digit prefix of the password's SHA-1 leaves the page.

/** The first matching line's count (0 when it is no number), or null when no line matches. */
export function countInRangeAnswer(body: string, suffix: string): number | null {
  const wanted = suffix.toUpperCase();
  for (const raw of body.split('\n')) {
    const [hash = '', count = ''] = raw.trim().split(':');
    if (hash.toUpperCase() === wanted) {
      const n = Number.parseInt(count, 10);
      return Number.isNaN(n) ? 0 : n;
    }
  }
  return null;
}

/** [prefix, suffix]: the 40 upper-case hex digits of SHA-1 over the UTF-8 bytes, split after 5. */
export async function sha1Parts(password: string): Promise<[string, string]> {
  const digest = await crypto.subtle.digest('SHA-1', new TextEncoder().encode(password));
  const hex = Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0'))
    .join('')
    .toUpperCase();
  return [hex.slice(0, 5), hex.slice(5)];
}

export async function fetchRange(fetcher: typeof fetch, baseUrl: string, prefix: string): Promise<string | null> {
  const answer = await fetcher(`${baseUrl}/range/${prefix}`, { method: 'GET', headers: { 'Add-Padding': 'true' } });
  if (!answer.ok) return null;
  return answer.text();
}
