// A soft disc of light behind a card: the look of a 64px blur over a disc (or an ellipse) of `color`,
// drawn as a radial gradient of that blur's profile. As a blur filter, every repaint near it (a pulsing dot beside it, a
// caret) made the window blur the whole disc again on the CPU.

// The blurred shape's opacity from its middle to 3σ beyond its rim, at twelfths of the way, as a share of
// the tint's own, worked out numerically for a Gaussian of σ 64px: the smaller the shape, the less of the
// tint its middle keeps (a disc of 12rem 67.5%, of 10rem 54.2%).
const PROFILES = {
  'disc-12rem': [0.675, 0.65, 0.579, 0.475, 0.356, 0.243, 0.15, 0.083, 0.041, 0.018, 0.007, 0.002, 0],
  'disc-10rem': [0.542, 0.52, 0.459, 0.372, 0.275, 0.186, 0.114, 0.063, 0.032, 0.014, 0.006, 0.002, 0],
  // 12rem wide, 8rem high; along its height the profile is within 0.01 of this one.
  'ellipse-12x8rem': [0.517, 0.497, 0.441, 0.36, 0.268, 0.182, 0.111, 0.061, 0.03, 0.013, 0.005, 0.002, 0],
} as const;
export type GlowShape = keyof typeof PROFILES;

/** The gradient for a shape tinted with `color` at `percent` (bg-x/20 is 20). */
export function glowImage(shape: GlowShape, color: string, percent: number): string {
  const profile = PROFILES[shape];
  const stops = profile.map(
    (share, i) => `color-mix(in oklab, ${color} ${(percent * share).toFixed(2)}%, transparent) ${((i * 100) / (profile.length - 1)).toFixed(2)}%`,
  );
  return `radial-gradient(closest-side, ${stops.join(', ')})`;
}

type Props = {
  /** The blurred shape, whose size `className` gives. */
  shape: GlowShape;
  /** Place and size: the shape's own, grown by 12rem on every side (the blur's reach). */
  className: string;
  color: string;
  percent: number;
};

export default function Glow({ shape, className, color, percent }: Props) {
  return <div aria-hidden className={`pointer-events-none absolute ${className}`} style={{ backgroundImage: glowImage(shape, color, percent) }} />;
}
