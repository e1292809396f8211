import { useCallback, useRef, useState, type RefObject } from 'react';

/**
 * `useReducer` whose state after a dispatch can be read at once through `latest`, before React has
 * rendered it: a callback that dispatches can act on the state it just made, and a second dispatch
 * in the same event builds on the first. `dispatch` and `latest` keep their identity for the hook's life.
 */
export function useLatestReducer<S, A>(
  reducer: (state: S, action: A) => S,
  init: () => S,
): [state: S, dispatch: (action: A) => void, latest: RefObject<S>] {
  const [state, setState] = useState(init);
  // The one copy of the state outside React, always the newest; React's copy follows it.
  const latest = useRef(state);
  const dispatch = useCallback(
    (action: A) => {
      latest.current = reducer(latest.current, action);
      setState(latest.current);
    },
    [reducer],
  );
  return [state, dispatch, latest];
}
