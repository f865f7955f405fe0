export * from "./analysis";
export * from "./benchmarks";
export * from "./figures";
export type * from "./records";
