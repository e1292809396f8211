/** The text a failure carries: commands fail with a plain string; anything else may hold a message. */
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return '';
}
