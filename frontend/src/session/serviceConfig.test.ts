import { describe, expect, it } from "vitest";
import { STANDIN_KEY, STANDIN_URL, signInService } from "./serviceConfig";

describe("signInService", () => {
  it.each([
    ["nothing set", {}, STANDIN_URL, STANDIN_KEY],
    ["blank", { VITE_SUPABASE_URL: "  ", VITE_SUPABASE_ANON_KEY: "k" }, STANDIN_URL, STANDIN_KEY],
    ["the example copied unedited",
      { VITE_SUPABASE_URL: "https://YOUR-PROJECT.supabase.co", VITE_SUPABASE_ANON_KEY: "your-project-anon-public-key" },
      STANDIN_URL, STANDIN_KEY],
    ["the example's address in another case", { VITE_SUPABASE_URL: "https://your-project.supabase.co" }, STANDIN_URL, STANDIN_KEY],
    ["a project", { VITE_SUPABASE_URL: "https://abcd.supabase.co", VITE_SUPABASE_ANON_KEY: "k1" },
      "https://abcd.supabase.co", "k1"],
  ])("%s", (_name, env, url, key) => {
    expect(signInService(env)).toEqual({ url, key });
  });
});
