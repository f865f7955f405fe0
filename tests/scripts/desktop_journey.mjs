// A journey kept as short as one can be that still wakes everything a journey run starts: the
// browser (or the window), the session's keyring (a stored sign-in) and the page's first screen.
// Run by journeys_leave_desktop_test.sh; not one of tests/browser's own journeys.
import { after, before, describe, it } from "node:test";
import { missing, must, startHost, startSuite, targetName, waitForPath } from "../browser/harness.mjs";

describe(`a short journey in ${targetName}`, { skip: missing ?? false }, () => {
  let suite;
  before(async () => {
    suite = await startSuite();
  });
  after(async () => {
    await suite?.close();
  });

  it("stores a sign-in in the keyring and shows the sign-in screen", async () => {
    const host = await startHost();
    const { page, context } = await suite.openPage(host);
    try {
      await must(page, "store_auth_tokens", { accessToken: "not-a-token", refreshToken: "not-a-refresh-token" });
      await waitForPath(page, "/login");
      await page.getByRole("heading", { name: "Welcome back" }).waitFor();
    } finally {
      await context.close();
      await host.stop();
    }
  });
});
