import type { ReactNode } from 'react';

type Props = {
  label: string;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  /** Buttons beside the label (the generators). */
  extra?: ReactNode;
  mono?: boolean;
  masked?: boolean;
  maxLength?: number;
  centred?: boolean;
  capitals?: boolean;
  rows?: number;
  readOnly?: boolean;
  className?: string;
};

/** A labelled text input or text area of the item editor. */
export default function EditorField(props: Props) {
  const look = `input-field ${props.mono ? 'font-mono' : ''} ${props.centred ? 'text-center' : ''} ${
    props.capitals ? 'uppercase' : ''
  } ${props.readOnly ? 'opacity-70' : ''}`;
  const common = {
    value: props.value,
    placeholder: props.placeholder,
    readOnly: props.readOnly,
    'aria-label': props.label,
    className: look,
    onChange: (event: { target: { value: string } }) => props.onChange(event.target.value),
  };
  return (
    <div className={`min-w-0 space-y-1.5 ${props.className ?? ''}`}>
      <div className="flex items-center justify-between gap-2">
        <span className="text-xs font-medium text-fg-soft">{props.label}</span>
        {props.extra && <span className="flex items-center gap-2">{props.extra}</span>}
      </div>
      {props.rows ? (
        <textarea rows={props.rows} {...common} className={`${look} resize-none`} />
      ) : (
        <input type={props.masked ? 'password' : 'text'} maxLength={props.maxLength} {...common} />
      )}
    </div>
  );
}
