// Placed in the app's page before its own scripts run: the page's only way to the program's commands.
// Messages travel as JSON text so that the answer is exactly the command's JSON. The way to the commands
// lives in a script world of its own, present in the top frame only (bridge_world_script.js): no
// script of the page nor any sub-frame holds its token. This part hands each call to it as a document event.
(() => {
  const requestEvent = 'tarvek-bridge-request';
  const answerEvent = 'tarvek-bridge-answer';
  const pending = new Map();
  let nextId = 1;
  document.addEventListener(answerEvent, (event) => {
    if (typeof event.detail !== 'string') return;
    const answer = JSON.parse(event.detail);
    const settle = pending.get(answer.id);
    if (!settle) return;
    pending.delete(answer.id);
    settle(answer);
  });
  const invoke = (cmd, args) =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      const text = JSON.stringify({ cmd, args: args === undefined ? {} : args });
      pending.set(id, (answer) => (answer.ok ? resolve(JSON.parse(answer.value)) : reject(answer.error)));
      document.dispatchEvent(new CustomEvent(requestEvent, { detail: JSON.stringify({ id, text }) }));
    });
  Object.defineProperty(window, '__TARVEK_BRIDGE__', {
    value: Object.freeze({ invoke }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
