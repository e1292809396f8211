import type { SecureFilePayload } from '../types';
import type { KindRules } from './kind';

// Files cannot be added or shown yet: a stored one keeps its data untouched.
export const secureFileKind: KindRules<SecureFilePayload> = {
  summary: () => '',
  copyValue: () => '',
  copiedText: '',
  searched: () => [],
  Detail: null,
  editor: null,
};
