import { useEffect, useState } from 'react';
import { qrImage } from './qr-image';

type Props = { content: string | null };

/** The phone link as a QR image, or the placeholder while there is none (or it is being drawn). */
export default function QrCode({ content }: Props) {
  const [image, setImage] = useState<{ content: string; url: string } | null>(null);

  useEffect(() => {
    if (content === null) return;
    let stale = false;
    qrImage(content).then(
      (url) => !stale && setImage({ content, url }),
      (error: unknown) => console.error('Falha ao desenhar o QR Code:', error),
    );
    return () => {
      stale = true;
    };
  }, [content]);

  if (content === null || image?.content !== content) {
    return (
      <div className="flex size-48 items-center justify-center rounded-xl bg-surface-raised text-xs text-fg-muted">Gerando QR...</div>
    );
  }
  return <img src={image.url} alt="QR Code Tarvek Connect" className="size-48 rounded-xl" />;
}
