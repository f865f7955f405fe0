// The commands behind the sign-in session and self-update, kept apart from
// the screens' CommandClient: the stored token pair, reading a deep link, and
// the host's updater and restart.
import { command } from "../ipc/commands";
import type { AuthDeepLink, AuthTokens, UpdateInfo } from "./types";

export const SessionCommands = {
  storeAuthTokens: (accessToken: string, refreshToken: string) =>
    command("store_auth_tokens")<null>({ accessToken, refreshToken }),
  getAuthTokens: () => command("get_auth_tokens")<AuthTokens | null>({}),
  deleteAuthTokens: () => command("delete_auth_tokens")<null>({}),
  handleDeeplink: (url: string) => command("handle_deeplink")<AuthDeepLink>({ url }),

  checkForUpdate: () => command("plugin:updater|check")<UpdateInfo | null>({}),
  downloadAndInstallUpdate: (rid: number, onEvent: string) =>
    command("plugin:updater|download_and_install")<null>({ onEvent, rid }),
  restartApp: () => command("plugin:process|restart")<null>({}),
} as const;
