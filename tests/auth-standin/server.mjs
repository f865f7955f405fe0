// A local stand-in for the hosted authentication service, for tests and
// offline runs. It speaks the service's HTTP wire format for what the page
// uses: the auth endpoints under /auth/v1 (password and refresh-token grants,
// sign-up with an 8-digit e-mailed code, verify, resend, recover, user get and
// update, logout) and the REST endpoints under /rest/v1 for the three tables
// and two functions, with the filters and headers the official client sends.
// Tokens are HS256 JWTs with an expiry. Test hooks live under /__standin.
//
//   node tests/auth-standin/server.mjs [--port 54321] [--host 127.0.0.1]
//
// or, from a test: `const s = await startStandin({ port: 0 })`.

import { createHmac, randomBytes, randomInt, randomUUID } from "node:crypto";
import { createServer } from "node:http";
import { fileURLToPath } from "node:url";

export const STANDIN_JWT_SECRET = "vantrel-standin-jwt-secret-for-local-tests-only";
export const DEFAULT_PORT = 54321;

const b64url = (buf) => Buffer.from(buf).toString("base64url");

export function signJwt(payload, secret = STANDIN_JWT_SECRET) {
  const head = b64url(JSON.stringify({ alg: "HS256", typ: "JWT" }));
  const body = b64url(JSON.stringify(payload));
  const sig = createHmac("sha256", secret).update(`${head}.${body}`).digest("base64url");
  return `${head}.${body}.${sig}`;
}

/** Verifies signature and expiry: { payload } or { error, expiredBy }. */
export function verifyJwt(token, secret = STANDIN_JWT_SECRET) {
  const parts = String(token ?? "").split(".");
  if (parts.length !== 3) return { error: "invalid JWT: unable to parse or verify signature, token is malformed" };
  const sig = createHmac("sha256", secret).update(`${parts[0]}.${parts[1]}`).digest("base64url");
  if (sig !== parts[2]) {
    return { error: "invalid JWT: unable to parse or verify signature, token signature is invalid: signature is invalid" };
  }
  let payload;
  try {
    payload = JSON.parse(Buffer.from(parts[1], "base64url").toString());
  } catch {
    return { error: "invalid JWT: unable to parse or verify signature, token is malformed" };
  }
  const now = Math.floor(Date.now() / 1000);
  if (typeof payload.exp === "number" && payload.exp <= now) {
    return { error: `invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired`, expired: true, payload };
  }
  return { payload };
}

/** The public ("anon") key of the stand-in project; the page's build default. */
export const STANDIN_ANON_KEY = signJwt({ iss: "vantrel-standin", role: "anon", iat: 1735689600, exp: 4102444800 });

const nowIso = () => new Date().toISOString();

function freshState() {
  return {
    users: new Map(), // id → user
    refreshTokens: new Map(), // token → { sessionId, userId, revoked }
    sessions: new Map(), // sessionId → { userId, active }
    emails: [], // { to, type, code, link, sent_at }
    organizations: [],
    organization_members: [],
    user_profiles: [],
    requests: [], // { method, path, query }
    config: { accessTokenTtl: 3600, autoconfirm: false },
  };
}

export async function startStandin({ port = DEFAULT_PORT, host = "127.0.0.1", anonKey = STANDIN_ANON_KEY } = {}) {
  let state = freshState();
  let baseUrl = "";

  // ---- users, sessions and tokens -------------------------------------------------
  const findUserByEmail = (email) =>
    [...state.users.values()].find((u) => u.email.toLowerCase() === String(email ?? "").toLowerCase());

  function publicUser(u) {
    return {
      id: u.id,
      aud: "authenticated",
      role: "authenticated",
      email: u.email,
      email_confirmed_at: u.email_confirmed_at,
      phone: "",
      confirmation_sent_at: u.confirmation_sent_at,
      confirmed_at: u.email_confirmed_at,
      last_sign_in_at: u.last_sign_in_at,
      app_metadata: { provider: "email", providers: ["email"] },
      user_metadata: u.user_metadata,
      identities: [],
      created_at: u.created_at,
      updated_at: u.updated_at,
      is_anonymous: false,
    };
  }

  function issueSession(user, { expiresIn = state.config.accessTokenTtl, sessionId = randomUUID(), method = "password" } = {}) {
    const iat = Math.floor(Date.now() / 1000);
    const exp = iat + expiresIn;
    state.sessions.set(sessionId, { userId: user.id, active: true });
    const access_token = signJwt({
      aud: "authenticated",
      exp,
      iat,
      iss: `${baseUrl}/auth/v1`,
      sub: user.id,
      email: user.email,
      phone: "",
      app_metadata: { provider: "email", providers: ["email"] },
      user_metadata: user.user_metadata,
      role: "authenticated",
      aal: "aal1",
      amr: [{ method, timestamp: iat }],
      session_id: sessionId,
      is_anonymous: false,
      jti: randomUUID(), // two pairs made within one second still differ
    });
    const refresh_token = b64url(randomBytes(12));
    state.refreshTokens.set(refresh_token, { sessionId, userId: user.id, revoked: false });
    user.last_sign_in_at = nowIso();
    return {
      access_token,
      token_type: "bearer",
      expires_in: expiresIn,
      expires_at: exp,
      refresh_token,
      user: publicUser(user),
    };
  }

  function createUser({ email, password, user_metadata = {}, confirmed = false }) {
    const user = {
      id: randomUUID(),
      email: String(email),
      password: String(password),
      user_metadata: { ...user_metadata },
      email_confirmed_at: confirmed ? nowIso() : null,
      confirmation_sent_at: null,
      last_sign_in_at: null,
      created_at: nowIso(),
      updated_at: nowIso(),
    };
    state.users.set(user.id, user);
    return user;
  }

  function sendMail(to, type, redirectTo) {
    const code = String(randomInt(0, 100000000)).padStart(8, "0");
    const linkToken = b64url(randomBytes(16));
    const params = new URLSearchParams({ token: linkToken, type });
    if (redirectTo) params.set("redirect_to", redirectTo);
    const mail = { to, type, code, link: `${baseUrl}/auth/v1/verify?${params}`, linkToken, sent_at: nowIso(), used: false };
    state.emails.push(mail);
    return mail;
  }

  /** The signed-in caller of a request, from its bearer token. */
  function caller(req) {
    const auth = req.headers.authorization ?? "";
    const token = auth.startsWith("Bearer ") ? auth.slice(7) : null;
    if (!token) return { error: { status: 401, code: "no_authorization", message: "This endpoint requires a Bearer token" } };
    const checked = verifyJwt(token);
    if (checked.error) return { error: { status: 403, code: "bad_jwt", message: checked.error }, expired: checked.expired };
    const { payload } = checked;
    if (payload.role !== "authenticated") return { anon: true };
    const session = state.sessions.get(payload.session_id);
    if (!session || !session.active) {
      return { error: { status: 403, code: "session_not_found", message: "Session from session_id claim in JWT does not exist" } };
    }
    const user = state.users.get(payload.sub);
    if (!user) return { error: { status: 403, code: "user_not_found", message: "User from sub claim in JWT does not exist" } };
    return { user, payload };
  }

  // ---- HTTP plumbing ------------------------------------------------------------
  function send(res, status, body, headers = {}) {
    const text = body === undefined ? "" : JSON.stringify(body);
    res.writeHead(status, {
      ...(text ? { "Content-Type": "application/json; charset=utf-8" } : {}),
      ...headers,
    });
    res.end(text);
  }
  const authError = (res, status, code, message, extra = {}) =>
    send(res, status, { code, message, ...extra }, { "X-Supabase-Api-Version": "2024-01-01" });
  const authOk = (res, body) => send(res, 200, body, { "X-Supabase-Api-Version": "2024-01-01" });
  const pgError = (res, status, code, message, details = null, hint = null) =>
    send(res, status, { code, details, hint, message });

  async function readBody(req) {
    const chunks = [];
    for await (const chunk of req) chunks.push(chunk);
    const text = Buffer.concat(chunks).toString();
    if (!text) return {};
    try {
      return JSON.parse(text);
    } catch {
      return undefined;
    }
  }

  // ---- /auth/v1 ------------------------------------------------------------------
  async function handleAuth(req, res, path, query) {
    const body = req.method === "GET" ? {} : await readBody(req);
    if (body === undefined) return authError(res, 400, "bad_json", "Could not parse request body as JSON");

    if (req.method === "GET" && path === "/settings") {
      return authOk(res, { external: { email: true }, disable_signup: false, mailer_autoconfirm: state.config.autoconfirm });
    }

    if (req.method === "POST" && path === "/token") {
      const grant = query.get("grant_type");
      if (grant === "password") {
        const user = findUserByEmail(body.email);
        if (!user || user.password !== body.password) {
          return authError(res, 400, "invalid_credentials", "Invalid login credentials");
        }
        if (!user.email_confirmed_at) return authError(res, 400, "email_not_confirmed", "Email not confirmed");
        return authOk(res, issueSession(user));
      }
      if (grant === "refresh_token") {
        const entry = state.refreshTokens.get(body.refresh_token);
        if (!entry) return authError(res, 400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
        const session = state.sessions.get(entry.sessionId);
        if (entry.revoked || !session?.active) {
          return authError(res, 400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
        }
        const user = state.users.get(entry.userId);
        if (!user) return authError(res, 400, "user_not_found", "User not found");
        entry.revoked = true; // rotation: each refresh token works once
        return authOk(res, issueSession(user, { sessionId: entry.sessionId, method: "token_refresh" }));
      }
      return authError(res, 400, "validation_failed", "unsupported_grant_type");
    }

    if (req.method === "POST" && path === "/signup") {
      if (!body.email || !body.password) return authError(res, 422, "validation_failed", "Signup requires a valid password");
      if (String(body.password).length < 6) {
        return authError(res, 422, "weak_password", "Password should be at least 6 characters.", {
          weak_password: { reasons: ["length"] },
        });
      }
      const existing = findUserByEmail(body.email);
      if (existing?.email_confirmed_at) return authError(res, 422, "user_already_exists", "User already registered");
      const user = existing ?? createUser({ email: body.email, password: body.password, user_metadata: body.data ?? {} });
      if (state.config.autoconfirm) {
        user.email_confirmed_at = nowIso();
        return authOk(res, issueSession(user));
      }
      user.confirmation_sent_at = nowIso();
      sendMail(user.email, "signup", query.get("redirect_to"));
      return authOk(res, publicUser(user));
    }

    if (req.method === "POST" && path === "/verify") {
      const type = body.type;
      const user = findUserByEmail(body.email);
      const mail = [...state.emails]
        .reverse()
        .find((m) => user && m.to === user.email && !m.used && (m.type === type || (type === "email" && m.type === "signup")));
      if (!user || !mail || mail.code !== String(body.token ?? "")) {
        return authError(res, 403, "otp_expired", "Token has expired or is invalid");
      }
      mail.used = true;
      if (!user.email_confirmed_at) user.email_confirmed_at = nowIso();
      return authOk(res, issueSession(user, { method: "otp" }));
    }

    if (req.method === "GET" && path === "/verify") {
      // The e-mailed link: back to the redirect address with the session in the fragment.
      const mail = state.emails.find((m) => m.linkToken === query.get("token") && !m.used);
      const redirectTo = query.get("redirect_to") || baseUrl;
      if (!mail) {
        const params = new URLSearchParams({ error: "access_denied", error_code: "otp_expired", error_description: "Email link is invalid or has expired" });
        res.writeHead(303, { Location: `${redirectTo}#${params}` });
        return res.end();
      }
      mail.used = true;
      const user = findUserByEmail(mail.to);
      if (!user.email_confirmed_at) user.email_confirmed_at = nowIso();
      const s = issueSession(user, { method: mail.type === "recovery" ? "otp" : "email/signup" });
      const params = new URLSearchParams({
        access_token: s.access_token,
        expires_at: String(s.expires_at),
        expires_in: String(s.expires_in),
        refresh_token: s.refresh_token,
        token_type: "bearer",
        type: mail.type,
      });
      res.writeHead(303, { Location: `${redirectTo}#${params}` });
      return res.end();
    }

    if (req.method === "POST" && path === "/resend") {
      const user = findUserByEmail(body.email);
      if (body.type !== "signup") return authError(res, 400, "validation_failed", "Unsupported resend type");
      if (user && !user.email_confirmed_at) sendMail(user.email, "signup", query.get("redirect_to"));
      return authOk(res, {});
    }

    if (req.method === "POST" && path === "/recover") {
      if (!body.email) return authError(res, 422, "validation_failed", "To send a recovery email, you need to provide an email");
      const user = findUserByEmail(body.email);
      if (user) sendMail(user.email, "recovery", query.get("redirect_to"));
      return authOk(res, {});
    }

    if (path === "/user" && (req.method === "GET" || req.method === "PUT")) {
      const who = caller(req);
      if (who.error) return authError(res, who.error.status, who.error.code, who.error.message);
      if (who.anon) return authError(res, 403, "bad_jwt", "invalid claim: missing sub claim");
      const user = who.user;
      if (req.method === "PUT") {
        if (body.password !== undefined) {
          if (String(body.password).length < 6) {
            return authError(res, 422, "weak_password", "Password should be at least 6 characters.", {
              weak_password: { reasons: ["length"] },
            });
          }
          if (body.password === user.password) {
            return authError(res, 422, "same_password", "New password should be different from the old password.");
          }
          user.password = String(body.password);
        }
        if (body.data && typeof body.data === "object") user.user_metadata = { ...user.user_metadata, ...body.data };
        user.updated_at = nowIso();
      }
      return authOk(res, publicUser(user));
    }

    if (req.method === "POST" && path === "/logout") {
      const who = caller(req);
      if (who.error) return authError(res, who.error.status, who.error.code, who.error.message);
      if (who.anon) return authError(res, 403, "bad_jwt", "invalid claim: missing sub claim");
      const scope = query.get("scope") ?? "global";
      for (const [id, session] of state.sessions) {
        const mine = scope === "local" ? id === who.payload.session_id : session.userId === who.user.id;
        const others = scope === "others" && id !== who.payload.session_id && session.userId === who.user.id;
        if ((scope === "others" ? others : mine)) session.active = false;
      }
      res.writeHead(204);
      return res.end();
    }

    return authError(res, 404, "not_found", "Not Found");
  }

  // ---- /rest/v1 ------------------------------------------------------------------
  const tables = {
    organizations: { key: "id", visible: (row, uid) => isMember(uid, row.id) },
    organization_members: { key: "id", visible: (row, uid) => row.user_id === uid },
    user_profiles: { key: "id", visible: (row, uid) => row.id === uid, writable: (row, uid) => row.id === uid },
  };
  const isMember = (uid, orgId) => state.organization_members.some((m) => m.user_id === uid && m.organization_id === orgId);

  /** Parses "a,b,alias:table(c,d)" into columns and one level of embedded tables. */
  function parseSelect(text) {
    const items = [];
    let depth = 0;
    let current = "";
    for (const ch of text ?? "*") {
      if (ch === "(") depth++;
      if (ch === ")") depth--;
      if (ch === "," && depth === 0) {
        items.push(current);
        current = "";
      } else current += ch;
    }
    if (current) items.push(current);
    return items.map((item) => {
      const m = /^(?:([\w]+):)?([\w]+)(?:!\w+)?\((.*)\)$/.exec(item.trim());
      if (m) return { embed: m[2], alias: m[1] ?? m[2], select: m[3] };
      return { column: item.trim() };
    });
  }

  function project(table, row, select, uid) {
    const fields = parseSelect(select);
    const out = {};
    for (const f of fields) {
      if (f.column === "*") Object.assign(out, row);
      else if (f.column) out[f.column] = row[f.column] ?? null;
      else if (f.embed === "organizations" && table === "organization_members") {
        const org = state.organizations.find((o) => o.id === row.organization_id && tables.organizations.visible(o, uid));
        out[f.alias] = org ? project("organizations", org, f.select, uid) : null;
      } else out[f.alias] = null;
    }
    return out;
  }

  function parseValue(text) {
    if (text === "null") return null;
    if (text === "true") return true;
    if (text === "false") return false;
    return text;
  }

  /** The client's horizontal filters: col=eq.v, neq, is, in.(a,b). */
  function rowFilter(query) {
    const tests = [];
    for (const [col, expr] of query) {
      if (["select", "limit", "offset", "order", "on_conflict", "columns"].includes(col)) continue;
      const dot = expr.indexOf(".");
      const op = expr.slice(0, dot);
      const raw = expr.slice(dot + 1);
      const same = (a, b) => (a === null || a === undefined ? b === null : String(a) === String(b));
      if (op === "eq") tests.push((r) => same(r[col], parseValue(raw)) || String(r[col]) === raw);
      else if (op === "neq") tests.push((r) => !(String(r[col]) === raw));
      else if (op === "is") tests.push((r) => same(r[col], parseValue(raw)));
      else if (op === "in") {
        const values = raw.replace(/^\(|\)$/g, "").split(",").map((v) => v.replace(/^"|"$/g, ""));
        tests.push((r) => values.includes(String(r[col])));
      } else return null;
    }
    return (r) => tests.every((t) => t(r));
  }

  function prefer(req) {
    const out = {};
    for (const part of String(req.headers.prefer ?? "").split(",")) {
      const [k, v] = part.trim().split("=");
      if (k) out[k] = v;
    }
    return out;
  }

  const wantsObject = (req) => String(req.headers.accept ?? "").includes("application/vnd.pgrst.object+json");

  function answerRows(req, res, status, rows) {
    if (wantsObject(req)) {
      if (rows.length !== 1) {
        return pgError(res, 406, "PGRST116", "JSON object requested, multiple (or no) rows returned", `The result contains ${rows.length} rows`);
      }
      return send(res, status, rows[0], { "Content-Range": "0-0/*" });
    }
    return send(res, status, rows, { "Content-Range": rows.length ? `0-${rows.length - 1}/*` : "*/0" });
  }

  async function handleRest(req, res, path, query) {
    if (req.headers.apikey !== anonKey) {
      return send(res, 401, { message: "Invalid API key", hint: "Double check your Supabase `anon` or `service_role` API key." });
    }
    let uid = null;
    const auth = req.headers.authorization ?? "";
    if (auth.startsWith("Bearer ")) {
      const checked = verifyJwt(auth.slice(7));
      if (checked.error) {
        return pgError(res, 401, checked.expired ? "PGRST303" : "PGRST301", checked.expired ? "JWT expired" : checked.error);
      }
      if (checked.payload.role === "authenticated") uid = checked.payload.sub;
    }

    if (path.startsWith("/rpc/")) {
      if (req.method !== "POST" && req.method !== "GET") return pgError(res, 405, "PGRST101", "Only GET and POST are allowed for functions");
      const body = req.method === "POST" ? await readBody(req) : Object.fromEntries(query);
      const fn = path.slice(5);
      if (fn === "get_my_org_id") {
        const member = state.organization_members.find((m) => m.user_id === uid);
        return send(res, 200, member ? member.organization_id : null);
      }
      if (fn === "create_org_with_owner") {
        if (!uid) return pgError(res, 400, "P0001", "Not authenticated");
        const name = body?.org_name;
        if (typeof name !== "string") {
          return pgError(res, 404, "PGRST202", "Could not find the function public.create_org_with_owner without parameters in the schema cache");
        }
        const org = makeOrganization({ name });
        state.organization_members.push({ id: randomUUID(), user_id: uid, organization_id: org.id, role: "owner", created_at: nowIso() });
        return send(res, 200, org.id);
      }
      return pgError(res, 404, "PGRST202", `Could not find the function public.${fn} in the schema cache`);
    }

    const table = path.slice(1);
    const def = tables[table];
    if (!def) return pgError(res, 404, "42P01", `relation "public.${table}" does not exist`);
    const filter = rowFilter(query);
    if (!filter) return pgError(res, 400, "PGRST100", "failed to parse filter");
    const rows = state[table];
    const pref = prefer(req);

    if (req.method === "GET" || req.method === "HEAD") {
      let found = rows.filter((r) => def.visible(r, uid) && filter(r));
      const offset = Number(query.get("offset") ?? 0);
      const limit = query.has("limit") ? Number(query.get("limit")) : Infinity;
      found = found.slice(offset, offset + limit).map((r) => project(table, r, query.get("select") ?? "*", uid));
      return answerRows(req, res, 200, found);
    }

    if (req.method === "POST") {
      const body = await readBody(req);
      if (body === undefined) return pgError(res, 400, "PGRST102", "Empty or invalid json");
      const incoming = Array.isArray(body) ? body : [body];
      const upsert = pref.resolution === "merge-duplicates" || pref.resolution === "ignore-duplicates";
      const keyCol = query.get("on_conflict") ?? def.key;
      const written = [];
      for (const item of incoming) {
        const row = { ...item };
        if (table === "user_profiles" && !row.updated_at) row.updated_at = nowIso();
        if (!row[def.key] && def.key === "id") row.id = randomUUID();
        if (def.writable && !def.writable(row, uid)) {
          return pgError(res, 403, "42501", `new row violates row-level security policy for table "${table}"`);
        }
        const existing = rows.find((r) => r[keyCol] === row[keyCol]);
        if (existing && !upsert) {
          return pgError(res, 409, "23505", `duplicate key value violates unique constraint "${table}_pkey"`, `Key (${keyCol})=(${row[keyCol]}) already exists.`);
        }
        if (existing) {
          if (pref.resolution === "merge-duplicates") Object.assign(existing, row);
          written.push(existing);
        } else {
          rows.push(row);
          written.push(row);
        }
      }
      if (pref.return === "representation") {
        return answerRows(req, res, 201, written.map((r) => project(table, r, query.get("select") ?? "*", uid)));
      }
      res.writeHead(201);
      return res.end();
    }

    if (req.method === "PATCH") {
      const body = await readBody(req);
      if (!body || typeof body !== "object") return pgError(res, 400, "PGRST102", "Empty or invalid json");
      const matched = rows.filter((r) => def.visible(r, uid) && filter(r));
      for (const r of matched) Object.assign(r, body);
      if (pref.return === "representation") {
        return answerRows(req, res, 200, matched.map((r) => project(table, r, query.get("select") ?? "*", uid)));
      }
      res.writeHead(204);
      return res.end();
    }

    return pgError(res, 405, "PGRST117", `Unsupported HTTP method: ${req.method}`);
  }

  function makeOrganization(fields) {
    const org = {
      id: randomUUID(),
      name: fields.name,
      onboarding_completed: fields.onboarding_completed ?? false,
      country: fields.country ?? null,
      industry: fields.industry ?? null,
      ai_name: fields.ai_name ?? null,
      ai_mode: fields.ai_mode ?? null,
      dashboard_config: fields.dashboard_config ?? null,
      created_at: nowIso(),
    };
    state.organizations.push(org);
    return org;
  }

  // ---- /__standin: hooks for tests ---------------------------------------------------
  async function handleHooks(req, res, path, query) {
    const body = req.method === "POST" ? await readBody(req) : {};
    if (path === "/reset" && req.method === "POST") {
      state = freshState();
      return send(res, 200, { ok: true });
    }
    if (path === "/config" && req.method === "POST") {
      if (typeof body.access_token_ttl === "number") state.config.accessTokenTtl = body.access_token_ttl;
      if (typeof body.autoconfirm === "boolean") state.config.autoconfirm = body.autoconfirm;
      return send(res, 200, state.config);
    }
    if (path === "/users" && req.method === "POST") {
      const user = createUser({
        email: body.email,
        password: body.password ?? "password123",
        user_metadata: body.user_metadata ?? (body.full_name ? { full_name: body.full_name } : {}),
        confirmed: body.confirmed ?? true,
      });
      let organization_id = null;
      if (body.organization) {
        const org = makeOrganization(body.organization);
        organization_id = org.id;
        state.organization_members.push({ id: randomUUID(), user_id: user.id, organization_id: org.id, role: "owner", created_at: nowIso() });
      }
      if (body.profile_name !== undefined) {
        state.user_profiles.push({ id: user.id, full_name: body.profile_name, updated_at: nowIso() });
      }
      return send(res, 200, { id: user.id, organization_id });
    }
    if (path === "/tokens" && req.method === "POST") {
      // A session for a seeded user without a password round; expires_in may be negative.
      const user = findUserByEmail(body.email);
      if (!user) return send(res, 404, { error: "no such user" });
      const s = issueSession(user, { expiresIn: typeof body.expires_in === "number" ? body.expires_in : state.config.accessTokenTtl });
      return send(res, 200, { access_token: s.access_token, refresh_token: s.refresh_token });
    }
    if (path === "/emails" && req.method === "GET") {
      const to = query.get("to");
      const list = state.emails.filter((m) => !to || m.to.toLowerCase() === to.toLowerCase());
      return send(res, 200, list.map(({ linkToken: _t, ...m }) => m));
    }
    if (path === "/state" && req.method === "GET") {
      return send(res, 200, {
        users: [...state.users.values()].map(publicUser),
        organizations: state.organizations,
        organization_members: state.organization_members,
        user_profiles: state.user_profiles,
        active_sessions: [...state.sessions.values()].filter((s) => s.active).length,
      });
    }
    if (path === "/requests" && req.method === "GET") return send(res, 200, state.requests);
    return send(res, 404, { error: "unknown hook" });
  }

  const server = createServer(async (req, res) => {
    // The page runs on another origin (the app scheme or the loopback test host).
    res.setHeader("Access-Control-Allow-Origin", req.headers.origin ?? "*");
    res.setHeader("Vary", "Origin");
    res.setHeader("Access-Control-Expose-Headers", "Content-Range, X-Supabase-Api-Version");
    if (req.method === "OPTIONS") {
      res.writeHead(200, {
        "Access-Control-Allow-Methods": "GET, POST, PUT, PATCH, DELETE, HEAD, OPTIONS",
        "Access-Control-Allow-Headers": req.headers["access-control-request-headers"] ?? "*",
        "Access-Control-Max-Age": "600",
      });
      return res.end();
    }
    const url = new URL(req.url, "http://standin");
    const path = url.pathname;
    if (!path.startsWith("/__standin")) {
      state.requests.push({ method: req.method, path, query: url.search });
    }
    try {
      if (path.startsWith("/auth/v1/")) {
        const isLink = req.method === "GET" && path === "/auth/v1/verify";
        if (!isLink && req.headers.apikey !== anonKey) {
          return send(res, 401, { message: "Invalid API key", hint: "Double check your Supabase `anon` or `service_role` API key." });
        }
        return await handleAuth(req, res, path.slice(8), url.searchParams);
      }
      if (path.startsWith("/rest/v1/")) return await handleRest(req, res, path.slice(8), url.searchParams);
      if (path.startsWith("/__standin/")) return await handleHooks(req, res, path.slice(10), url.searchParams);
      return send(res, 404, { message: "no route matched" });
    } catch (error) {
      return send(res, 500, { message: String(error?.stack ?? error) });
    }
  });

  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, resolve);
  });
  const actualPort = server.address().port;
  baseUrl = `http://${host}:${actualPort}`;
  return {
    url: baseUrl,
    port: actualPort,
    anonKey,
    close: () => new Promise((resolve) => {
      server.closeAllConnections?.();
      server.close(() => resolve());
    }),
  };
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const arg = (name, fallback) => {
    const i = process.argv.indexOf(name);
    return i > 0 ? process.argv[i + 1] : fallback;
  };
  const standin = await startStandin({
    port: Number(arg("--port", process.env.STANDIN_PORT ?? DEFAULT_PORT)),
    host: arg("--host", "127.0.0.1"),
  });
  console.log(`auth stand-in listening ${standin.url}`);
  console.log(`anon key ${standin.anonKey}`);
  const stop = () => standin.close().then(() => process.exit(0));
  process.on("SIGINT", stop);
  process.on("SIGTERM", stop);
}
