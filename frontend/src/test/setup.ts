// Runs before every test file: each case starts on an empty page, even after
// a case that failed or ran out of time before its own clean-up.
import { afterEach } from "vitest";
import { cleanup } from "./mounted";

afterEach(cleanup);
