type Props = { className?: string; size?: number; glow?: boolean };

const stop = (offset: string, color: string, opacity?: number) => (
  <stop offset={offset} style={{ stopColor: `var(--color-${color})`, stopOpacity: opacity }} />
);

/** The logo drawn inline; its gradient ids carry a tarvek- prefix so they cannot clash with the page's. */
export default function BrandLogo({ className = '', size = 32, glow = true }: Props) {
  return (
    <div className={`relative flex items-center justify-center ${className}`} style={{ width: size, height: size }}>
      {glow && (
        <div
          data-testid="brand-logo-glow"
          className="pointer-events-none absolute inset-0 rounded-full bg-linear-to-tr from-brand-from/30 via-glow-cyan/20 to-transparent blur-md"
        />
      )}
      <svg
        viewBox="0 0 64 64"
        width={size}
        height={size}
        fill="none"
        role="img"
        aria-label="Tarvek Passwords"
        className="relative transition-transform duration-200 hover:scale-105"
      >
        <defs>
          <linearGradient id="tarvek-prism-grad" x1="0" y1="64" x2="64" y2="0" gradientUnits="userSpaceOnUse">
            {stop('0', 'logo-violet')}
            {stop('0.5', 'logo-purple')}
            {stop('1', 'logo-cyan')}
          </linearGradient>
          <linearGradient id="tarvek-core-grad" x1="26" y1="27" x2="38" y2="41" gradientUnits="userSpaceOnUse">
            {stop('0', 'logo-cyan')}
            {stop('1', 'logo-blue')}
          </linearGradient>
          <linearGradient id="tarvek-facet-dark" x1="32" y1="6" x2="32" y2="58" gradientUnits="userSpaceOnUse">
            {stop('0', 'logo-night', 0.8)}
            {stop('1', 'surface', 0.9)}
          </linearGradient>
        </defs>
        <path d="M32 6 54 19 54 45 32 58 10 45 10 19Z" fill="url(#tarvek-facet-dark)" stroke="url(#tarvek-prism-grad)" strokeWidth={2.5} strokeLinejoin="round" />
        <path d="M17 21 25 16.5 25 47.5 17 43Z" fill="url(#tarvek-prism-grad)" opacity={0.9} />
        <path d="M25 32 43 20 48 23 31 35.5Z" fill="url(#tarvek-prism-grad)" opacity={0.95} />
        <path d="M30 34 48 45 43 48 25 37Z" fill="url(#tarvek-prism-grad)" opacity={0.85} />
        <path
          d="M32 27 38 30.5 38 37.5 32 41 26 37.5 26 30.5Z"
          fill="url(#tarvek-core-grad)"
          className="stroke-fg-strong"
          strokeWidth={0.75}
          strokeOpacity={0.8}
        />
        <g strokeWidth={1.5} strokeLinecap="round" opacity={0.6}>
          <path d="M32 6V16" className="stroke-logo-cyan" />
          <path d="M10 19 17 23" className="stroke-logo-violet" />
          <path d="M54 19 47 23" className="stroke-logo-cyan" />
        </g>
      </svg>
    </div>
  );
}
