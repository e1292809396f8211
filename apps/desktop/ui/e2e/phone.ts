// The phone side of Tarvek Connect in Chromium: a browser context of its own that opens the phone
// page from the local server on loopback, optionally with a virtual platform authenticator.
import { generateKeyPairSync, randomBytes } from 'node:crypto';
import type { Browser, BrowserContext, CDPSession, Locator, Page } from 'playwright-core';
import jsQR from 'jsqr';

export const IPHONE_AGENT =
  'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1';

export type StoredDevice = { device_id: string; device_name: string; device_secret: string; paired_at: number };

export type Phone = {
  context: BrowserContext;
  page: Page;
  /** The page's own origin on the local server: localhost, so the platform authenticator may serve it. */
  origin: string;
  /** Set only with the authenticator option. */
  authenticator?: { cdp: CDPSession; id: string };
  /** Every call the page made to navigator.credentials.get, with its options. */
  credentialRequests(): Promise<{ timeout?: number; userVerification?: string; challengeLength: number; keys: string[] }[]>;
  storedDevice(): Promise<string | null>;
  /** What the page's content policy refused so far (a clean run refuses nothing). */
  policyViolations: string[];
  /** The content policy of every phone page the server answered. */
  pagePolicies: string[];
  close(): Promise<void>;
};

export type PhoneOptions = {
  userAgent?: string;
  authenticator?: boolean;
  /** Local storage that refuses every write, as in some private browsing modes. */
  storageRefusesWrites?: boolean;
};

export async function openPhone(browser: Browser, serverPort: number, options: PhoneOptions = {}): Promise<Phone> {
  const origin = `http://localhost:${serverPort}`;
  const context = await browser.newContext({ userAgent: options.userAgent ?? IPHONE_AGENT, viewport: { width: 390, height: 844 } });
  await context.addInitScript(() => {
    const calls: unknown[] = [];
    (window as unknown as { __credentialRequests: unknown[] }).__credentialRequests = calls;
    const container = navigator.credentials;
    if (!container) return;
    const get = container.get.bind(container);
    container.get = (request?: CredentialRequestOptions) => {
      const key = request?.publicKey;
      calls.push({
        timeout: key?.timeout,
        userVerification: key?.userVerification,
        challengeLength: key ? (key.challenge as ArrayBuffer | Uint8Array).byteLength : 0,
        keys: key ? Object.keys(key).sort() : [],
      });
      return get(request);
    };
  });
  if (options.storageRefusesWrites) {
    await context.addInitScript(() => {
      Storage.prototype.setItem = () => {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    });
  }
  const page = await context.newPage();
  const policyViolations: string[] = [];
  const pagePolicies: string[] = [];
  page.on('console', (message) => {
    if (message.text().includes('Content Security Policy')) policyViolations.push(message.text());
  });
  page.on('response', (response) => {
    if (new URL(response.url()).pathname === '/mobile') pagePolicies.push(response.headers()['content-security-policy'] ?? '');
  });
  let authenticator: Phone['authenticator'];
  if (options.authenticator) authenticator = await addPlatformAuthenticator(context, page);
  return {
    context,
    page,
    origin,
    authenticator,
    credentialRequests: () => page.evaluate(() => (window as unknown as { __credentialRequests: never[] }).__credentialRequests),
    storedDevice: () => page.evaluate(() => localStorage.getItem('tarvek_paired_device')),
    policyViolations,
    pagePolicies,
    close: () => context.close(),
  };
}

/** Chromium's virtual authenticator as the phone's own (internal, user-verifying), holding one passkey for localhost. */
async function addPlatformAuthenticator(context: BrowserContext, page: Page) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('WebAuthn.enable');
  const { authenticatorId } = await cdp.send('WebAuthn.addVirtualAuthenticator', {
    options: {
      protocol: 'ctap2',
      transport: 'internal',
      hasResidentKey: true,
      hasUserVerification: true,
      isUserVerified: true,
      automaticPresenceSimulation: true,
    },
  });
  const { privateKey } = generateKeyPairSync('ec', { namedCurve: 'P-256' });
  await cdp.send('WebAuthn.addCredential', {
    authenticatorId,
    credential: {
      credentialId: randomBytes(16).toString('base64'),
      isResidentCredential: true,
      rpId: 'localhost',
      privateKey: privateKey.export({ format: 'der', type: 'pkcs8' }).toString('base64'),
      userHandle: Buffer.from('tarvek-e2e').toString('base64'),
      signCount: 0,
    },
  });
  return { cdp, id: authenticatorId };
}

/** Times the virtual authenticator has signed: its one credential's counter. */
export async function signatures(phone: Phone): Promise<number> {
  if (!phone.authenticator) return 0;
  const { credentials } = await phone.authenticator.cdp.send('WebAuthn.getCredentials', { authenticatorId: phone.authenticator.id });
  return credentials.reduce((sum, credential) => sum + credential.signCount, 0);
}

/** Clicks and answers the alert or confirmation it raises (accepting unless told), returning its text. */
export async function clickForDialog(page: Page, target: Locator, accept = true): Promise<string> {
  // Answered from the event itself: the click does not finish while the box is open.
  const answered = new Promise<string>((resolve, reject) => {
    page.once('dialog', (dialog) => {
      const message = dialog.message();
      (accept ? dialog.accept() : dialog.dismiss()).then(() => resolve(message), reject);
    });
  });
  await target.click();
  return answered;
}

/** The text of the QR code in a screenshot of `target`, decoded with jsQR from the screenshot's pixels. */
export async function readQrCode(decoder: Page, target: Locator): Promise<string> {
  const png = await target.screenshot();
  const pixels = await decoder.evaluate(async (base64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d')!;
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, canvas.width, canvas.height);
    return { width: data.width, height: data.height, rgba: Array.from(data.data) };
  }, png.toString('base64'));
  const code = jsQR(Uint8ClampedArray.from(pixels.rgba), pixels.width, pixels.height);
  if (!code) throw new Error('no QR code found in the screenshot');
  return code.data;
}
