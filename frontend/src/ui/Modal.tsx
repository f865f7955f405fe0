import * as RadixDialog from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import { useState, type ReactNode } from "react";

/**
 * The one modal dialog of the page. Built on an accessible dialog primitive,
 * so every dialog gets the same behaviour: it is rendered above everything
 * else (portalled to the document body), focus moves inside and stays there
 * while it is open, returns to the control that opened it when it closes,
 * and the dialog role carries its title as its label.
 *
 * When that control is gone by then (the dialog was opened from another
 * dialog, or from a row that the dialog's own action removed), `returnFocus`
 * names where the focus goes instead, so that it never falls to the page.
 *
 * `onClose` is called for Escape and for a click on the backdrop. A dialog
 * that must not close that way (a required prompt, a save in progress)
 * passes `dismissible={false}`.
 *
 * A control inside the dialog that uses Escape itself while it is open (a
 * date picker's calendar) marks its box with `data-escape-layer`; Escape
 * pressed there is left to it and does not close the dialog.
 *
 * The dialog opens with the focus in its first field, where it has one, so
 * typing can start at once; otherwise on its first control. A dialog of
 * choices rather than fields (check boxes) marks the control to start on
 * with `data-initial-focus`. Given `onSubmit`,
 * the dialog is a form: Enter in a single-line field, or its submit button,
 * calls it (the caller checks, as for its button, whether it may run now),
 * unless a field refuses what it holds: the focus then goes to that field,
 * which shows why, and the dialog stays as it is; `onHeld` is then called, so
 * the form can say why beside its button too.
 */
export function Modal({
  title,
  titleHidden = false,
  description,
  onClose,
  dismissible = true,
  closeOnBackdrop = true,
  solid = false,
  className = "modal",
  closeLabel,
  role = "dialog",
  onSubmit,
  onHeld,
  returnFocus,
  children,
}: {
  /**
   * The dialog's label; shown as its heading unless `titleHidden`. Left out
   * when the dialog lays out its own heading with `ModalTitle`.
   */
  title?: ReactNode;
  titleHidden?: boolean;
  /** Given: the heading row carries a close button with this label. */
  closeLabel?: string;
  description?: ReactNode;
  onClose: () => void;
  /** False: Escape and the backdrop leave the dialog open. */
  dismissible?: boolean;
  /** False: only Escape (and the dialog's own buttons) close it. */
  closeOnBackdrop?: boolean;
  /** A darker backdrop, for dialogs that stand in front of the whole app. */
  solid?: boolean;
  className?: string;
  /** "alertdialog" for a question that interrupts the user (a confirmation). */
  role?: "dialog" | "alertdialog";
  /** Makes the dialog a form that sends with Enter; its main button is then `type="submit"`. */
  onSubmit?: () => void;
  /** Called instead of `onSubmit` when a field's refusal holds the send back. */
  onHeld?: () => void;
  /** Where the focus goes on closing when the control that opened the dialog is gone. */
  returnFocus?: () => HTMLElement | null | undefined;
  children: ReactNode;
}) {
  // The control that opened the dialog: focus goes back there when it closes
  // (the dialog is mounted already open, so the primitive has no trigger of its own).
  // The page's body is no control: a click that gave no focus leaves it there.
  const [opener] = useState(() => {
    const focused = document.activeElement;
    return focused instanceof HTMLElement && focused !== document.body ? focused : null;
  });
  const contents = (
    <>
      {title === undefined ? null : titleHidden ? (
        <RadixDialog.Title className="visually-hidden">{title}</RadixDialog.Title>
      ) : closeLabel ? (
        <div className="modal__header">
          <RadixDialog.Title className="modal__title">{title}</RadixDialog.Title>
          <button type="button" className="btn btn--ghost btn--icon" aria-label={closeLabel} onClick={onClose}>
            <X size={18} />
          </button>
        </div>
      ) : (
        <RadixDialog.Title className="modal__title">{title}</RadixDialog.Title>
      )}
      {description ? (
        <RadixDialog.Description className="modal__text">{description}</RadixDialog.Description>
      ) : null}
      {children}
    </>
  );
  return (
    <RadixDialog.Root open onOpenChange={(open) => { if (!open && dismissible) onClose(); }} modal>
      <RadixDialog.Portal>
        <RadixDialog.Overlay
          className={`modal-backdrop${solid ? " modal-backdrop--solid" : ""}${role === "alertdialog" ? " modal-backdrop--question" : ""}`}
        />
        {/* Centres the dialog without a transform, so that a calendar inside it can be placed
            against the window and is not cut off by the dialog's scrolling. */}
        <div className={`modal-place${role === "alertdialog" ? " modal-place--question" : ""}`}>
          <RadixDialog.Content
            className={`modal-frame ${className}`}
            role={role}
            asChild={onSubmit !== undefined}
            {...(description ? {} : { "aria-describedby": undefined })}
            onOpenAutoFocus={(event) => {
              const field = firstField(event.currentTarget);
              if (!field) return;
              event.preventDefault();
              field.focus();
            }}
            onCloseAutoFocus={(event) => {
              event.preventDefault();
              const target = opener?.isConnected ? opener : returnFocus?.();
              if (target?.isConnected) target.focus();
            }}
            onEscapeKeyDown={(event) => { if (!dismissible || ownsEscape(event.target)) event.preventDefault(); }}
            onPointerDownOutside={(event) => { if (!dismissible || !closeOnBackdrop) event.preventDefault(); }}
            onInteractOutside={(event) => { if (!dismissible || !closeOnBackdrop) event.preventDefault(); }}
          >
            {onSubmit === undefined ? (
              contents
            ) : (
              <form
                noValidate
                onSubmit={(event) => {
                  event.preventDefault();
                  const refused = refusedField(event.currentTarget);
                  if (refused) {
                    // The field says why it holds back the send; the owner is taken to it.
                    refused.checkValidity();
                    refused.focus();
                    onHeld?.();
                    // What the form then says beside its button takes room from a scrolling body:
                    // the field's own reason is kept in view.
                    requestAnimationFrame(() => {
                      const reason = refused.getAttribute("aria-describedby");
                      if (reason) document.getElementById(reason)?.scrollIntoView?.({ block: "nearest" });
                    });
                    return;
                  }
                  onSubmit();
                }}
              >
                {contents}
              </form>
            )}
          </RadixDialog.Content>
        </div>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}

/**
 * The first field of the form that refuses what it holds (it set a custom validity message, as
 * the date field does for a date it refused), or null. The browser's own checks (an e-mail's
 * form) are the form's business, so only such refusals hold the send back.
 */
function refusedField(form: HTMLFormElement): HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement | null {
  for (const element of Array.from(form.elements)) {
    if ((element instanceof HTMLInputElement || element instanceof HTMLSelectElement || element instanceof HTMLTextAreaElement) && element.validity.customError) return element;
  }
  return null;
}

function ownsEscape(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest("[data-escape-layer]") !== null;
}

/**
 * The first field a person types into or chooses from: a single- or
 * multi-line text box or a list, not a check box, a button or a hidden field.
 */
function firstField(root: EventTarget | null): HTMLElement | null {
  if (!(root instanceof HTMLElement)) return null;
  const marked = root.querySelector<HTMLElement>("[data-initial-focus]:not(:disabled)");
  if (marked) return marked;
  return root.querySelector<HTMLElement>(
    'input:not([type="hidden"]):not([type="checkbox"]):not([type="radio"]):not([type="file"]):not([type="button"]):not([type="submit"]):not(:disabled), select:not(:disabled), textarea:not(:disabled)',
  );
}

/** The heading that labels the enclosing `Modal`, for dialogs that place it themselves. */
export const ModalTitle = RadixDialog.Title;
