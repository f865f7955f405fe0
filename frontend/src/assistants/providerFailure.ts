// A language model's service that answered a request with an error status
// reaches the page as the back end writes it: "OpenAI error (400 Bad Request): "
// and the service's own body, often JSON. The owner is shown which service it
// was, what it said, and what to do about it.
import { settingsPlace } from "./readiness";

interface Service {
  name: string;
  /** Where the owner's account with the service is looked after; none for the local runtime. */
  console: string | null;
}

const services: Record<string, Service> = {
  OpenAI: { name: "OpenAI", console: "platform.openai.com" },
  Anthropic: { name: "Anthropic", console: "console.anthropic.com" },
  Ollama: { name: "Local AI (Ollama)", console: null },
};

// The back end's text for a status outside 200-299: the service, the status with its reason
// phrase (or "<unknown status code>"), then the body as the service sent it.
const failureText = /^(OpenAI|Anthropic|Ollama) error \((\d{3})(?: ([^)]*))?\): ([\s\S]*)$/;

/** Longest answer quoted; past it the answer is cut with "…". */
const longestQuote = 300;

/** The service's own explanation in its body: OpenAI's and Anthropic's `error.message`, Ollama's `error`. */
function serviceMessage(body: string): string | null {
  const trimmed = body.trim();
  if (trimmed === "") return null;
  let message: unknown = null;
  try {
    const parsed: unknown = JSON.parse(trimmed);
    if (typeof parsed === "object" && parsed !== null) {
      const { error, message: top } = parsed as { error?: unknown; message?: unknown };
      if (typeof error === "string") message = error;
      else if (typeof error === "object" && error !== null) message = (error as { message?: unknown }).message;
      else message = top;
    }
  } catch {
    // Not JSON: a short line of plain text is the answer; a page of HTML or the like is not.
    message = /^[^<>\n]{1,300}$/.test(trimmed) ? trimmed : null;
  }
  if (typeof message !== "string" || message.trim() === "") return null;
  const text = message.trim().replace(/\s+/g, " ");
  return text.length > longestQuote ? `${text.slice(0, longestQuote - 1)}…` : text;
}

/** The provider turned the key down: not accepted (401) or not allowed what was asked (403). */
const refusesKey = (service: Service, status: number) => service.console !== null && (status === 401 || status === 403);

function advice(service: Service, status: number): string {
  if (!service.console) {
    if (status === 404) return `Download the model in ${settingsPlace}, then try again.`;
    if (status >= 500) return `Restart Local AI from ${settingsPlace}, then try again.`;
    return `Try again; if it keeps failing, restart Local AI from ${settingsPlace}.`;
  }
  const account = `your account on ${service.console}`;
  if (status === 401) return `Create a new key on ${service.console} and add it in ${settingsPlace}.`;
  if (status === 403) {
    return `The key may not be allowed to do this: check ${account}, or create a new key there and add it in ${settingsPlace}.`;
  }
  if (status === 429) return `Wait a minute and try again; if it keeps failing, check the usage limits and credit of ${account}.`;
  if (status === 408 || status >= 500) return "The service is busy or having trouble: try again in a few minutes.";
  return `Check ${account} (its billing, its usage limits and the models it may use), then try again.`;
}

interface Failure {
  service: Service;
  code: number;
  /** The code with its reason phrase, or the code alone when it has none. */
  status: string;
  body: string;
}

function parseFailure(text: string): Failure | null {
  const match = failureText.exec(text);
  if (!match) return null;
  const [, key, code, phrase, body] = match;
  const status = phrase && phrase !== "<unknown status code>" ? `${code} ${phrase}` : code;
  return { service: services[key], code: Number(code), status, body };
}

/** Whether a failure is a cloud provider turning down the saved key (401 or 403). */
export function isKeyRefusal(text: string): boolean {
  const failure = parseFailure(text);
  return failure !== null && refusesKey(failure.service, failure.code);
}

/**
 * The owner's sentence for a service's failure, in the chat and on the key
 * check alike; any other text (a refusal the back end words itself, a network
 * failure) is returned as it is.
 */
export function providerFailureText(text: string): string {
  const failure = parseFailure(text);
  if (!failure) return text;
  const { service, code, status, body } = failure;
  const said = serviceMessage(body);
  return [
    refusesKey(service, code) ? `${service.name} refused the API key (${status}).` : `${service.name} could not answer (${status}).`,
    said ? `It said: "${said}"${/[.!?…]$/.test(said) ? "" : "."}` : null,
    advice(service, code),
  ].filter(Boolean).join(" ");
}
