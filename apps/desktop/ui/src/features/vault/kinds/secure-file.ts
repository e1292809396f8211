import type { SecureFilePayload } from '../types';
import type { KindRules } from './kind';

// Files cannot be added or shown yet: a stored one keeps its data untouched.
export const secureFileKind: KindRules<SecureFilePayload> = {
  summary: () => '',
  copyValue: () => '',
  copiedField: null,
  searched: () => [],
  Detail: null,
  editor: null,
};
