// Shapes the page holds that are not records of the back end.
import type { ReplyOf } from "../ipc/commands";

/** The update description that the updater's check answers with. */
export type UpdateInfo = NonNullable<ReplyOf<"plugin:updater|check">>;
