/** A count and its words: the singular words for exactly one, the plural ones otherwise ("0 contas"). */
export function counted(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}
