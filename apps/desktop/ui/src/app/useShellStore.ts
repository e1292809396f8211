import { useCallback, useRef, useState, type RefObject } from 'react';
import { shellReducer, type ShellAction, type ShellModel } from './shell-state';

export type ShellStore = {
  state: ShellModel;
  dispatch(action: ShellAction): void;
  /** The state after the last dispatch, before React has rendered it. */
  latest: RefObject<ShellModel>;
};

/** The shell's state under `shellReducer`; `dispatch` and `latest` keep their identity for the hook's life. */
export function useShellStore(init: () => ShellModel): ShellStore {
  const [state, setState] = useState(init);
  // Applied at once, so an action that stores the vault saves the vault it just made, and a second
  // change in the same event builds on the first.
  const latest = useRef(state);
  const dispatch = useCallback((action: ShellAction) => {
    latest.current = shellReducer(latest.current, action);
    setState(latest.current);
  }, []);
  return { state, dispatch, latest };
}
