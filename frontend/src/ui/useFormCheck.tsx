import { useCallback, useId, useState } from "react";
import { formCheckText } from "./formCheck";

/**
 * The check a form dialog's main button makes, shared by Enter in a field and
 * a press of the button. While a required field is empty the button reads as
 * off (it stays reachable, so that it can say why), and an attempt to send
 * shows the reason beside it instead of doing nothing. `problems` are the
 * form's other reasons not to send (each also shown at its field), null for
 * none. `refused` are what its fields refused to take (a date that is no
 * date): they come first, since a field that put back what was typed is not
 * one left empty.
 */
export function useFormCheck(missing: readonly string[], problems: readonly (string | null)[] = [], refused: readonly string[] = []) {
  const [tried, setTried] = useState(false);
  const noteId = useId();
  const reason = refused[0] ?? formCheckText(missing, problems);
  const shown = tried && reason !== null;
  const reset = useCallback(() => setTried(false), []);
  const show = useCallback(() => setTried(true), []);
  return {
    /** Hides the reason until the next attempt. */
    reset,
    /** Shows the reason as an attempt to send does, for a send something else held back (see Modal's `onHeld`). */
    show,
    /** Runs `send` when nothing required is missing; otherwise shows why. */
    submit: (send: () => void) => {
      if (reason === null) send();
      else setTried(true);
    },
    /** For the main button: marked off while something is missing, and described by the reason once shown. */
    buttonProps: {
      "aria-disabled": reason !== null ? true : undefined,
      "aria-describedby": shown ? noteId : undefined,
    },
    /** The reason, for the start of the buttons' row. */
    note: shown ? <p id={noteId} className="form-check" role="alert">{reason}</p> : null,
  };
}
