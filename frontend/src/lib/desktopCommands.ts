// The desktop's own commands that screens call directly (as opposed to the
// page scripts that call them on the page's behalf).
import { command } from "../ipc/commands";

export const DesktopCommands = {
  /** Opens a web, mail or telephone address in the desktop's default handler. */
  openUrl: (url: string) => command("plugin:opener|open_url")<null>({ url }),
} as const;
