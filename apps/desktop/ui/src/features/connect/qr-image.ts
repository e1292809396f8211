import QRCode from 'qrcode';

// The card's dark slate on the emerald accent; drawn in the page, so the link never leaves the computer.
const QR_OPTIONS: QRCode.QRCodeToDataURLOptions = {
  type: 'image/png',
  width: 200,
  margin: 2,
  errorCorrectionLevel: 'M',
  color: { dark: '#0f172a', light: '#10b981' },
};

/** A 200 by 200 PNG data address of the QR symbol holding `text` exactly. */
export function qrImage(text: string): Promise<string> {
  return QRCode.toDataURL(text, QR_OPTIONS);
}
