// A locked keyring, told apart from the other ways a stored secret cannot be
// read: the sign-in kept in it is still there, and unlocking the keyring (or
// signing in to the desktop, which unlocks it) brings it back.

/**
 * Whether a command's failure says the desktop's keyring is locked, in the
 * credential store's words: "Couldn't access platform secure storage: the
 * keyring is locked" (or "the keyring holding the entry is locked").
 */
export function isKeyringLocked(reason: unknown): boolean {
  const text = typeof reason === "string" ? reason : reason instanceof Error ? reason.message : "";
  return /Couldn't access platform secure storage: [^]*\blocked\b/.test(text);
}

/** What the page says of it, and what to do: unlock the keyring, or sign in to the desktop. */
export const keyringLocked = {
  title: "Your keyring is locked",
  reason: "Vantrel keeps your sign-in in your desktop's keyring, and the keyring is locked, so Vantrel cannot read it.",
  fix: 'Click "Try Again" and unlock the keyring with the password you sign in to your computer with when your desktop asks, or sign out of your desktop and sign in again, which unlocks it.',
};

/** The same as one line, for a sign-in that could not keep its session. */
export const keyringLockedSignInText =
  "Signed in, but Vantrel could not keep your sign-in: your desktop's keyring is locked. Unlock it (your desktop asks for the password you sign in to your computer with), or sign out of your desktop and sign in again, then sign in here.";
