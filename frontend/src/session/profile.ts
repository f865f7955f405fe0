// Names and initials of the signed-in user, shared by the layout's user box,
// the name prompt and the account screen.

export interface HostedUserLike {
  id?: string;
  email?: string | null;
  user_metadata?: Record<string, unknown> | null;
}

/** Metadata `full_name`, else `name`, else null (empty texts count as none). */
export function metadataName(user: HostedUserLike | null | undefined): string | null {
  const meta = user?.user_metadata ?? {};
  const pick = (v: unknown) => (typeof v === "string" && v ? v : null);
  return pick(meta.full_name) ?? pick(meta.name);
}

/**
 * Up to two upper-case initials of the name (first character of each
 * blank-separated piece), else the e-mail's first character, else "?".
 */
export function initialsOf(name: string | null, email: string | null): string {
  if (name) {
    return name
      .split(" ")
      .map((piece) => piece.charAt(0))
      .join("")
      .toUpperCase()
      .slice(0, 2);
  }
  if (email) return email.charAt(0).toUpperCase();
  return "?";
}

export const displayNameOf = (name: string | null, email: string | null): string => name || email || "User";

/** A name is worth saving once it has two characters without the surrounding blanks. */
export const cleanName = (text: string): string | null => {
  const trimmed = text.trim();
  return trimmed.length >= 2 ? trimmed : null;
};
