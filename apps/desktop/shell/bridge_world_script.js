// Runs in the bridge's own script world, in the app's top frame only: the one place that holds the token
// the bridge's address asks for. The shell calls this function with where to send and the token. It takes
// each call from the page's bridge object (a document event), posts its message in the app's own origin,
// and answers with another event: a 200 answer's body resolves the call, any other rejects it.
(bridge) => {
  const errorText = (error) =>
    error !== null && typeof error === 'object' && 'message' in error ? String(error.message) : String(error);
  const answer = (reply) =>
    document.dispatchEvent(new CustomEvent('tarvek-bridge-answer', { detail: JSON.stringify(reply) }));
  document.addEventListener('tarvek-bridge-request', (event) => {
    if (typeof event.detail !== 'string') return;
    const { id, text } = JSON.parse(event.detail);
    // Each fetch starts here, in the order of the page's calls, and reaches the shell in that order.
    fetch(bridge.address, {
      method: 'POST',
      body: text,
      headers: { [bridge.header]: bridge.token },
      cache: 'no-store',
      credentials: 'omit',
      referrerPolicy: 'no-referrer',
    })
      .then((response) =>
        response.text().then((body) => answer(response.status === 200 ? { id, ok: true, value: body } : { id, ok: false, error: body })),
      )
      .catch((error) => answer({ id, ok: false, error: errorText(error) }));
  });
}
