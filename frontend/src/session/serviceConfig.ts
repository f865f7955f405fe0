// Which sign-in service the page talks to, from its build settings. A value
// still holding the example's placeholder (frontend/.env.example,
// "YOUR-PROJECT") counts as unset, as scripts/run.sh counts it: a copied
// example builds an offline page, not one aimed at a project that is not there.

/** The sign-in stand-in (tests/auth-standin) and its public key. */
export const STANDIN_URL = "http://127.0.0.1:54321";
export const STANDIN_KEY =
  "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJ2YW50cmVsLXN0YW5kaW4iLCJyb2xlIjoiYW5vbiIsImlhdCI6MTczNTY4OTYwMCwiZXhwIjo0MTAyNDQ0ODAwfQ.Sajbh3Pshvxrcg4Odbm-0IiI3W5Glmv1uk4UD2o0Mms";

const isSet = (value: string | undefined): value is string =>
  !!value && value.trim() !== "" && !/your-project/i.test(value);

/** The service's address and public key: the configured project, else the stand-in. */
export function signInService(env: { VITE_SUPABASE_URL?: string; VITE_SUPABASE_ANON_KEY?: string }): {
  url: string;
  key: string;
} {
  if (!isSet(env.VITE_SUPABASE_URL)) return { url: STANDIN_URL, key: STANDIN_KEY };
  return { url: env.VITE_SUPABASE_URL, key: isSet(env.VITE_SUPABASE_ANON_KEY) ? env.VITE_SUPABASE_ANON_KEY : STANDIN_KEY };
}
