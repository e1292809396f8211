// A soft disc of light behind a card: the look of a 64px blur over a disc of `color`, drawn as a radial
// gradient of that blur's profile. As a blur filter, every repaint near it (a pulsing dot beside it, a
// caret) made the window blur the whole disc again on the CPU.

// The blurred disc's opacity from its middle to its edge, at twelfths of the way, as a share of the
// tint's own: a disc of 12rem under a Gaussian of σ 64px keeps 67.5% at its middle and fades out 3σ
// beyond its rim.
const PROFILE = [0.675, 0.65, 0.579, 0.475, 0.356, 0.243, 0.15, 0.083, 0.041, 0.018, 0.007, 0.002, 0];

/** The gradient for a disc tinted with `color` at `percent` (bg-x/20 is 20). */
export function glowImage(color: string, percent: number): string {
  const stops = PROFILE.map(
    (share, i) => `color-mix(in oklab, ${color} ${(percent * share).toFixed(2)}%, transparent) ${((i * 100) / (PROFILE.length - 1)).toFixed(2)}%`,
  );
  return `radial-gradient(closest-side, ${stops.join(', ')})`;
}

type Props = {
  /** Place and size: the disc's own, grown by 12rem on every side (the blur's reach). */
  className: string;
  color: string;
  percent: number;
};

export default function Glow({ className, color, percent }: Props) {
  return <div aria-hidden className={`pointer-events-none absolute ${className}`} style={{ backgroundImage: glowImage(color, percent) }} />;
}
