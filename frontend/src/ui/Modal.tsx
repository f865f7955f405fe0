import * as RadixDialog from "@radix-ui/react-dialog";
import type { ReactNode } from "react";

/**
 * The one modal dialog of the page. Built on an accessible dialog primitive,
 * so every dialog gets the same behaviour: it is rendered above everything
 * else (portalled to the document body), focus moves inside and stays there
 * while it is open, returns to the control that opened it when it closes,
 * and the dialog role carries its title as its label.
 *
 * `onClose` is called for Escape and for a click on the backdrop. A dialog
 * that must not close that way (a required prompt, a save in progress)
 * passes `dismissible={false}`.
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
  labelledBy,
  children,
}: {
  /** The dialog's label; shown as its heading unless `titleHidden`. */
  title: ReactNode;
  titleHidden?: boolean;
  description?: ReactNode;
  onClose: () => void;
  /** False: Escape and the backdrop leave the dialog open. */
  dismissible?: boolean;
  /** False: only Escape (and the dialog's own buttons) close it. */
  closeOnBackdrop?: boolean;
  /** A darker backdrop, for dialogs that stand in front of the whole app. */
  solid?: boolean;
  className?: string;
  /** Names an element inside `children` as the label instead of `title`. */
  labelledBy?: string;
  children: ReactNode;
}) {
  return (
    <RadixDialog.Root open onOpenChange={(open) => { if (!open && dismissible) onClose(); }} modal>
      <RadixDialog.Portal>
        <RadixDialog.Overlay className={`modal-backdrop${solid ? " modal-backdrop--solid" : ""}`} />
        <RadixDialog.Content
          className={`modal-frame ${className}`}
          {...(description ? {} : { "aria-describedby": undefined })}
          {...(labelledBy ? { "aria-labelledby": labelledBy } : {})}
          onEscapeKeyDown={(event) => { if (!dismissible) event.preventDefault(); }}
          onPointerDownOutside={(event) => { if (!dismissible || !closeOnBackdrop) event.preventDefault(); }}
          onInteractOutside={(event) => { if (!dismissible || !closeOnBackdrop) event.preventDefault(); }}
        >
          <RadixDialog.Title className={titleHidden || labelledBy ? "visually-hidden" : "modal__title"}>{title}</RadixDialog.Title>
          {description ? (
            <RadixDialog.Description className="modal__text">{description}</RadixDialog.Description>
          ) : null}
          {children}
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}

/** A button that closes the enclosing `Modal` through its `onClose`. */
export const ModalClose = RadixDialog.Close;
