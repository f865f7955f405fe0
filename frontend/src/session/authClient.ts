import { createClient } from "@supabase/supabase-js";
import { signInService } from "./serviceConfig";

// Build-time settings of the hosted service. Unset (or left at the example's
// placeholder), they point at the local stand-in (tests/auth-standin), so a
// build without them works offline.
const service = signInService(import.meta.env);
export const authServiceUrl: string = service.url;
export const authServiceKey: string = service.key;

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
