import { describe, expect, it } from "vitest";
import { isKeyRefusal, providerFailureText } from "./providerFailure";

describe("providerFailureText", () => {
  it.each([
    // OpenAI's error object.
    [
      'OpenAI error (400 Bad Request): {"error":{"message":"Your organization must be verified to use the model `gpt-4o-mini`.","type":"invalid_request_error","param":null,"code":"unverified_organization"}}',
      'OpenAI could not answer (400 Bad Request). It said: "Your organization must be verified to use the model `gpt-4o-mini`." ' +
        "Check your account on platform.openai.com (its billing, its usage limits and the models it may use), then try again.",
    ],
    [
      'OpenAI error (401 Unauthorized): {"error":{"message":"Incorrect API key provided: sk-abc. You can find your API key at https://platform.openai.com/account/api-keys.","type":"invalid_request_error"}}',
      'OpenAI refused the API key (401 Unauthorized). It said: "Incorrect API key provided: sk-abc. You can find your API key at https://platform.openai.com/account/api-keys." ' +
        "Create a new key on platform.openai.com and add it in Settings, under AI & Analysis.",
    ],
    // A refused key, from either provider, says who refused it, what it said and where a new key goes.
    [
      'Anthropic error (401 Unauthorized): {"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}}',
      'Anthropic refused the API key (401 Unauthorized). It said: "invalid x-api-key". ' +
        "Create a new key on console.anthropic.com and add it in Settings, under AI & Analysis.",
    ],
    [
      'Anthropic error (403 Forbidden): {"type":"error","error":{"type":"permission_error","message":"Your API key does not have permission to use the specified resource."}}',
      'Anthropic refused the API key (403 Forbidden). It said: "Your API key does not have permission to use the specified resource." ' +
        "The key may not be allowed to do this: check your account on console.anthropic.com, or create a new key there and add it in Settings, under AI & Analysis.",
    ],
    [
      'OpenAI error (403 Forbidden): {"error":{"message":"Project `proj_abc` does not have access to model `gpt-4o-mini`","type":"invalid_request_error","param":null,"code":"model_not_found"}}',
      'OpenAI refused the API key (403 Forbidden). It said: "Project `proj_abc` does not have access to model `gpt-4o-mini`". ' +
        "The key may not be allowed to do this: check your account on platform.openai.com, or create a new key there and add it in Settings, under AI & Analysis.",
    ],
    // The local runtime holds no key: its 403 is no refusal of one.
    [
      "Ollama error (403 Forbidden): ",
      "Local AI (Ollama) could not answer (403 Forbidden). Try again; if it keeps failing, restart Local AI from Settings, under AI & Analysis.",
    ],
    // Anthropic's, with a status that has no reason phrase, and one without a final stop.
    [
      'Anthropic error (529 <unknown status code>): {"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}}',
      'Anthropic could not answer (529). It said: "Overloaded". The service is busy or having trouble: try again in a few minutes.',
    ],
    [
      'Anthropic error (429 Too Many Requests): {"type":"error","error":{"type":"rate_limit_error","message":"Number of request tokens has exceeded your per-minute rate limit"}}',
      'Anthropic could not answer (429 Too Many Requests). It said: "Number of request tokens has exceeded your per-minute rate limit". ' +
        "Wait a minute and try again; if it keeps failing, check the usage limits and credit of your account on console.anthropic.com.",
    ],
    // The local runtime's plain error string.
    [
      'Ollama error (404 Not Found): {"error":"model \\"llama3:8b\\" not found, try pulling it first"}',
      'Local AI (Ollama) could not answer (404 Not Found). It said: "model "llama3:8b" not found, try pulling it first". ' +
        "Download the model in Settings, under AI & Analysis, then try again.",
    ],
    // A body that says nothing readable: an empty one, or a page of HTML.
    ["OpenAI error (502 Bad Gateway): ", "OpenAI could not answer (502 Bad Gateway). The service is busy or having trouble: try again in a few minutes."],
    [
      "OpenAI error (503 Service Unavailable): <html><body><h1>503</h1></body></html>",
      "OpenAI could not answer (503 Service Unavailable). The service is busy or having trouble: try again in a few minutes.",
    ],
    // A short plain-text body is quoted.
    ["Anthropic error (404 Not Found): Request not allowed", 'Anthropic could not answer (404 Not Found). It said: "Request not allowed". Check your account on console.anthropic.com (its billing, its usage limits and the models it may use), then try again.'],
    // What the back end words itself stays as it is.
    ["Invalid API key. Please check and try again.", "Invalid API key. Please check and try again."],
    ["Network error: Could not resolve host: api.openai.com", "Network error: Could not resolve host: api.openai.com"],
    ["Dorro chat error (500 Internal Server Error): busy", "Dorro chat error (500 Internal Server Error): busy"],
  ])("%s", (text, shown) => {
    expect(providerFailureText(text)).toBe(shown);
  });

  it.each([
    ['OpenAI error (401 Unauthorized): {"error":{"message":"Incorrect API key provided"}}', true],
    ["Anthropic error (403 Forbidden): ", true],
    ["OpenAI error (429 Too Many Requests): slow down", false],
    ["Ollama error (401 Unauthorized): ", false],
    ["Invalid API key. Check Settings.", false],
  ])("%s is a refused key: %s", (text, refused) => {
    expect(isKeyRefusal(text)).toBe(refused);
  });

  it("cuts a long answer short", () => {
    const shown = providerFailureText(`OpenAI error (400 Bad Request): {"error":{"message":"${"x".repeat(1000)}"}}`);
    expect(shown).toContain(`"${"x".repeat(299)}…"`);
    expect(shown.length).toBeLessThan(500);
  });
});
