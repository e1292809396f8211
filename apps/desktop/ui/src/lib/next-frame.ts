/**
 * Resolves once the next frame has been drawn, or after 100 ms where no frame comes (a hidden window
 * draws none), so work started after it never holds back what the page is about to show.
 */
export function afterNextFrame(): Promise<void> {
  return new Promise((resolve) => {
    const fallback = setTimeout(resolve, 100);
    if (typeof requestAnimationFrame !== 'function') return;
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(fallback);
        resolve();
      }, 0),
    );
  });
}
