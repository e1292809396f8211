import { useEffect, useState } from 'react';
import { onAnnounce } from '../lib/announce';

// A repeated text gets a no-break space every other time: the region's content changes, so it is read again.
const AGAIN = '\u00a0';

/**
 * The page's one polite live region, present from the start so that screen readers follow it: it holds
 * the last announced text, unseen.
 */
export default function LiveAnnouncer() {
  const [text, setText] = useState('');
  useEffect(() => onAnnounce((next) => setText((was) => (was === next ? next + AGAIN : next))), []);
  return (
    <div role="status" aria-live="polite" aria-atomic="true" data-slot="announcer" className="sr-only">
      {text}
    </div>
  );
}
