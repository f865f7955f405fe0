import { describe, expect, it } from "vitest";
import { failedReplyText, visibleText } from "./dorroText";

describe("visibleText", () => {
  it.each([
    ["Plain answer.", "Plain answer."],
    ["  padded\n", "padded"],
    ["All set! [CONFIGURE:country=Australia,industry=Hospitality,business_type=Full-service restaurant,employee_count=15]", "All set!"],
    ["Setting up local AI. [CONFIGURE_AI:type=local]", "Setting up local AI."],
    ["Done! [ONBOARDING_COMPLETE]", "Done!"],
    ["[CONFIGURE:a=1] middle [CONFIGURE_AI:type=local] end [ONBOARDING_COMPLETE]", "middle  end"],
    ["[ONBOARDING_COMPLETE]", ""],
    ["An [unrelated] bracket stays", "An [unrelated] bracket stays"],
  ])("%j shows %j", (content, shown) => expect(visibleText(content)).toBe(shown));
});

it.each([
  ["Ollama is not running. Please restart the app.",
    "Sorry, I ran into an issue: Ollama is not running. Please restart the app. Could you try again?"],
  ["Network error: operation timed out", "Sorry, I ran into an issue: Network error: operation timed out. Could you try again?"],
  ["Is it running?", "Sorry, I ran into an issue: Is it running? Could you try again?"],
  ["Stopped! ", "Sorry, I ran into an issue: Stopped! Could you try again?"],
  ["", "Sorry, I ran into an issue: . Could you try again?"],
])("words a failed reply around the error %j, with one full stop", (error, text) => {
  expect(failedReplyText(error)).toBe(text);
});
