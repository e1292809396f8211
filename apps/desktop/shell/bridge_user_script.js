// Placed in the app's page before its own scripts run: the page's only way to the program's commands.
// Messages travel as JSON text so that the answer is exactly the command's JSON.
(() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.tarvek;
  if (!channel) return;
  const errorText = (error) =>
    error !== null && typeof error === 'object' && 'message' in error ? String(error.message) : String(error);
  const invoke = (cmd, args) =>
    new Promise((resolve) => resolve(channel.postMessage(JSON.stringify({ cmd, args: args === undefined ? {} : args }))))
      .then((answer) => JSON.parse(answer), (error) => Promise.reject(errorText(error)));
  Object.defineProperty(window, '__TARVEK_BRIDGE__', {
    value: Object.freeze({ invoke }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
