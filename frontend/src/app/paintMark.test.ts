import { describe, expect, it } from "vitest";
import { markPainted, paintMarkName } from "./paintMark";

describe("markPainted", () => {
  it("marks once, two frames after the call, however often the screen mounts", () => {
    const frames: FrameRequestCallback[] = [];
    const frame = (cb: FrameRequestCallback) => frames.push(cb);
    const name = paintMarkName(`screen-${Math.random()}`);
    const screen = name.replace(/-painted$/, "");
    const count = () => performance.getEntriesByName(name, "mark").length;

    markPainted(screen, performance, frame);
    markPainted(screen, performance, frame); // a second mount before the first frame
    expect(count()).toBe(0);
    for (const cb of frames.splice(0)) cb(0); // the frame that draws the screen
    expect(count()).toBe(0);
    for (const cb of frames.splice(0)) cb(16); // the one after it
    expect(count()).toBe(1);

    markPainted(screen, performance, frame); // mounted again later: nothing more
    expect(frames).toHaveLength(0);
    expect(count()).toBe(1);
  });
});
