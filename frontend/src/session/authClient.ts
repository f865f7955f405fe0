import { createClient } from "@supabase/supabase-js";

// Build-time settings of the hosted service. The defaults point at the local
// stand-in (tests/auth-standin), so a build without them works offline.
export const authServiceUrl: string = import.meta.env.VITE_SUPABASE_URL || "http://127.0.0.1:54321";
export const authServiceKey: string =
  import.meta.env.VITE_SUPABASE_ANON_KEY ||
  "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJ2YW50cmVsLXN0YW5kaW4iLCJyb2xlIjoiYW5vbiIsImlhdCI6MTczNTY4OTYwMCwiZXhwIjo0MTAyNDQ0ODAwfQ.Sajbh3Pshvxrcg4Odbm-0IiI3W5Glmv1uk4UD2o0Mms";

/** Where the service's e-mails lead: our deep-link scheme. */
export const authRedirectUrl = "vantrel://auth/callback";

export const authClient = createClient(authServiceUrl, authServiceKey, {
  auth: {
    // The back end's credential store holds the token pair, not the page's storage.
    persistSession: false,
    autoRefreshToken: true,
    // Tokens reach the app as deep links, never in the page's own address.
    detectSessionInUrl: false,
  },
});
