import type { DetailControls } from './detail-context';
import { kindRules } from './kinds';
import type { Payload } from './types';
import type { GetTotpToken } from './useTotpCode';

type Props = {
  payload: Payload | null;
  controls: DetailControls;
  getTotpToken: GetTotpToken;
  openExternalUrl: (url: string) => void;
};

/** The one payload section of the item detail, chosen by the payload's kind. */
export default function PayloadDetail({ payload, controls, getTotpToken, openExternalUrl }: Props) {
  const Detail = payload && kindRules(payload.kind).Detail;
  if (!payload || !Detail) return null;
  return <Detail value={payload.value} controls={controls} getTotpToken={getTotpToken} openExternalUrl={openExternalUrl} />;
}
