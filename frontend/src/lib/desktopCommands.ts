// The desktop's own commands that screens call directly (as opposed to the
// page scripts that call them on the page's behalf).
import { command } from "../ipc/commands";

export interface SaveFilter {
  name: string;
  extensions: string[];
}

export const DesktopCommands = {
  /** Opens a web, mail or telephone address in the desktop's default handler. */
  openUrl: (url: string) => command("plugin:opener|open_url")<null>({ url }),
  /**
   * Asks where to save `contents` in the desktop's save dialog, proposing `fileName`, and writes
   * it there whole. Answers the path written, or null when the user cancelled; a failed write
   * rejects with its reason.
   */
  saveFile: (fileName: string, contents: string, filters: SaveFilter[] = []) =>
    command("plugin:dialog|save_file")<string | null>({ options: { defaultPath: fileName, filters }, contents }),
} as const;
