// Every command the page sends goes through one queue, so the backend gets them in the order they
// were asked for.

export type BridgeModule = { invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> };

export type Send = (cmd: string, args?: Record<string, unknown>, options?: { afterPaint?: boolean }) => Promise<unknown>;

type Queued = {
  cmd: string;
  args: Record<string, unknown>;
  afterPaint: boolean;
  answer: (sent: Promise<unknown>) => void;
  fail: (error: unknown) => void;
};

export type QueueDeps = {
  load: () => Promise<BridgeModule>;
  /** Calls back once the frame showing the page's latest change has been drawn. */
  afterPaint: (run: () => void) => void;
  /** Calls back when the page is going away (the window closing), to hand over what still waits. */
  onLeave: (run: () => void) => void;
};

/**
 * Hands commands to the bridge strictly in the order they were asked for, also while the bridge's
 * chunk loads. A command marked `afterPaint` (a save: encoding a large vault takes a while) waits for
 * the frame that shows the change it carries, and every later command waits behind it, so nothing (a
 * lock, another save, an unlock) reaches the backend before an earlier save. Other commands, with
 * nothing waiting ahead of them, are handed over in the task that asked.
 */
export function commandQueue({ load, afterPaint, onLeave }: QueueDeps): Send {
  const queued: Queued[] = [];
  let loaded: BridgeModule | null = null;
  let busy = false;

  const hand = (module: BridgeModule, { cmd, args, answer, fail }: Queued) => {
    try {
      answer(module.invoke(cmd, args));
    } catch (error) {
      fail(error);
    }
  };

  const handAll = (module: BridgeModule) => {
    while (queued.length > 0) hand(module, queued.shift()!);
  };

  const drain = async () => {
    busy = true;
    try {
      while (queued.length > 0) {
        if (queued[0]!.afterPaint) {
          await new Promise<void>((resolve) => afterPaint(resolve));
          // That frame shows every change asked for so far.
          for (const command of queued) command.afterPaint = false;
          continue;
        }
        loaded ??= await load();
        hand(loaded, queued.shift()!);
      }
    } catch (error) {
      // The ones waiting fail with the load; the next command loads again.
      for (const command of queued.splice(0)) command.fail(error);
    } finally {
      busy = false;
    }
  };

  // Leaving: what waits for a frame is handed over now, in order, rather than lost.
  onLeave(() => {
    if (loaded) handAll(loaded);
  });

  return (cmd, args = {}, options = {}) =>
    new Promise<unknown>((resolve, reject) => {
      const command: Queued = { cmd, args, afterPaint: options.afterPaint === true, answer: resolve, fail: reject };
      if (!busy && loaded && !command.afterPaint) return hand(loaded, command);
      queued.push(command);
      if (!busy) void drain();
    });
}
