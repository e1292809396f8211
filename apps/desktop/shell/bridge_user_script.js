// Placed in the app's page before its own scripts run: the page's only way to the program's commands.
// Messages travel as the UTF-8 bytes of their JSON text, encoded here in the page, so the window's
// main thread only copies bytes; the answer is exactly the command's JSON.
(() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.tarvek;
  if (!channel) return;
  const encoder = new TextEncoder();
  const errorText = (error) =>
    error !== null && typeof error === 'object' && 'message' in error ? String(error.message) : String(error);
  const invoke = (cmd, args) =>
    new Promise((resolve) =>
      resolve(channel.postMessage(encoder.encode(JSON.stringify({ cmd, args: args === undefined ? {} : args })))),
    ).then((answer) => JSON.parse(answer), (error) => Promise.reject(errorText(error)));
  Object.defineProperty(window, '__TARVEK_BRIDGE__', {
    value: Object.freeze({ invoke }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
