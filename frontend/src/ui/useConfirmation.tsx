// The one way the page asks before it does something that cannot be undone: its own dialog,
// which behaves the same in the desktop window and in a browser (a native confirm answers at
// once in one and with a promise in the other). `confirm` answers with a promise that is true
// only for the button that goes ahead; the focus starts on Cancel, so Enter alone goes nowhere,
// and Escape cancels.
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { Modal } from "./Modal";

export interface ConfirmRequest {
  /** The question: the dialog's heading and its accessible name. */
  title: string;
  /** What going ahead does, under the question. */
  message?: ReactNode;
  /** The button that goes ahead ("Delete", "Sign out"). */
  confirmLabel: string;
}

type Answer = (yes: boolean) => void;

export function useConfirmation(): { confirm: (request: ConfirmRequest) => Promise<boolean>; confirmation: ReactNode } {
  const [asking, setAsking] = useState<{ request: ConfirmRequest; answer: Answer } | null>(null);
  const pending = useRef<Answer | null>(null);

  // A screen left while it asks has its question answered "no": nothing waits for ever.
  useEffect(() => () => pending.current?.(false), []);

  const confirm = useCallback(
    (request: ConfirmRequest) =>
      new Promise<boolean>((resolve) => {
        // One question at a time: an earlier one still open is answered "no".
        pending.current?.(false);
        const answer: Answer = (yes) => {
          if (pending.current !== answer) return;
          pending.current = null;
          setAsking(null);
          resolve(yes);
        };
        pending.current = answer;
        setAsking({ request, answer });
      }),
    [],
  );

  const confirmation = asking ? <ConfirmDialog request={asking.request} answer={asking.answer} /> : null;
  return { confirm, confirmation };
}

function ConfirmDialog({ request, answer }: { request: ConfirmRequest; answer: Answer }) {
  return (
    <Modal
      role="alertdialog"
      title={request.title}
      description={request.message}
      className="modal modal--confirm"
      closeOnBackdrop={false}
      onClose={() => answer(false)}
    >
      <div className="modal__actions">
        {/* First and focused: the safe answer is the one a stray Enter gives. */}
        <button type="button" className="btn btn--secondary" autoFocus onClick={() => answer(false)}>
          Cancel
        </button>
        <button type="button" className="btn btn--danger" onClick={() => answer(true)}>
          {request.confirmLabel}
        </button>
      </div>
    </Modal>
  );
}
