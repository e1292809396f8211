type Props = { message: string | null };

export default function FormError({ message }: Props) {
  if (message === null) return null;
  return (
    <p role="alert" className="rounded-xl border border-danger-fill/20 bg-danger-fill/10 px-4 py-2.5 text-xs text-danger">
      {message}
    </p>
  );
}
