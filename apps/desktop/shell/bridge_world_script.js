// Runs in the bridge's own script world, in the app's top frame only: the one place that can post to
// the message channel. It takes each call from the page's bridge object (a document event) and
// answers it with another.
(() => {
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tarvek;
  if (!channel) return;
  const errorText = (error) =>
    error !== null && typeof error === 'object' && 'message' in error ? String(error.message) : String(error);
  const answer = (reply) =>
    document.dispatchEvent(new CustomEvent('tarvek-bridge-answer', { detail: JSON.stringify(reply) }));
  document.addEventListener('tarvek-bridge-request', (event) => {
    if (typeof event.detail !== 'string') return;
    const { id, text } = JSON.parse(event.detail);
    Promise.resolve(channel.postMessage(text)).then(
      (value) => answer({ id, ok: true, value }),
      (error) => answer({ id, ok: false, error: errorText(error) }),
    );
  });
})();
