// An IntersectionObserver that the test drives: what the page's view observer watches, and its reports.
export type ViewEntries = { target: Element; isIntersecting: boolean }[];

export const observed = new Set<Element>();
let callback: (entries: ViewEntries) => void = () => {};

/** Sends the observer's callback these entries, as the browser would after a scroll. */
export function report(entries: ViewEntries) {
  callback(entries);
}

export class DrivenObserver {
  constructor(reported: (entries: ViewEntries, observer: DrivenObserver) => void) {
    callback = (entries) => reported(entries, this);
  }
  observe(target: Element) {
    observed.add(target);
  }
  unobserve(target: Element) {
    observed.delete(target);
  }
  disconnect() {}
}
