// A stand-in for the local model server on 127.0.0.1 (its fixed port unless
// told otherwise), speaking the parts of its HTTP API the app uses: the model
// list, streamed model downloads (one JSON object per line) and one-shot chat.
// Downloads are held open until the test writes their lines and ends them.
//
// Also a stand-in for the runtime program: a script named `ollama` in a
// folder of its own, to put on the back end's search path; `ollama serve`
// only appends a line to a signal file, so the test decides when the server
// "comes up" (by calling `listen`).

import { chmodSync, existsSync, mkdirSync, watch, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { basename, dirname, join } from "node:path";

export const modelServerPort = Number(process.env.VANTREL_TEST_MODEL_PORT ?? 11434);

export function fakeModelServer({ port = modelServerPort } = {}) {
  const sockets = new Set();
  const waiting = [];
  const pulls = [];
  const state = {
    models: [],
    /** Status and body of the next download replies; 200 streams. */
    pullStatus: 200,
    pullBody: "",
    /** The text of each chat reply, from the request body. */
    reply: () => "Happy to help.",
    chats: [],
  };

  const server = createServer((req, res) => {
    let body = "";
    req.on("data", (c) => (body += c));
    req.on("end", () => {
      if (req.method === "GET" && req.url === "/api/tags") {
        res.writeHead(200, { "Content-Type": "application/json" });
        res.end(JSON.stringify({ models: state.models.map((name) => ({ name, model: name, size: 1 })) }));
      } else if (req.method === "POST" && req.url === "/api/pull") {
        if (state.pullStatus !== 200) {
          res.writeHead(state.pullStatus, { "Content-Type": "application/json" });
          res.end(state.pullBody);
          return;
        }
        res.writeHead(200, { "Content-Type": "application/x-ndjson" });
        res.flushHeaders();
        const pull = {
          request: JSON.parse(body),
          line: (value) => res.write(`${JSON.stringify(value)}\n`),
          end: () => res.end(),
        };
        const waiter = waiting.shift();
        if (waiter) waiter(pull);
        else pulls.push(pull);
      } else if (req.method === "POST" && req.url === "/api/chat") {
        const request = JSON.parse(body);
        state.chats.push(request);
        res.writeHead(200, { "Content-Type": "application/json" });
        res.end(JSON.stringify({
          model: request.model,
          message: { role: "assistant", content: state.reply(request) },
          done: true,
        }));
      } else {
        res.writeHead(404, { "Content-Type": "text/plain" });
        res.end("404 page not found");
      }
    });
  });
  server.on("connection", (s) => {
    sockets.add(s);
    s.on("close", () => sockets.delete(s));
  });

  let listening = false;
  return {
    state,
    listen: () =>
      new Promise((resolve, reject) => {
        if (listening) return resolve();
        server.once("error", reject);
        server.listen(port, "127.0.0.1", () => {
          listening = true;
          resolve();
        });
      }),
    /** The next download request, once the back end has sent it. */
    nextPull: () => (pulls.length ? Promise.resolve(pulls.shift()) : new Promise((r) => waiting.push(r))),
    close: () =>
      new Promise((resolve) => {
        if (!listening) return resolve();
        listening = false;
        for (const s of sockets) s.destroy();
        server.close(() => resolve());
      }),
  };
}

/** Writes the stand-in runtime program into `dir`; answers its signal file. */
export function fakeRuntimeProgram(dir) {
  mkdirSync(dir, { recursive: true });
  const signal = join(dir, "serve-started");
  const program = join(dir, "ollama");
  writeFileSync(program, `#!/bin/sh\n[ "$1" = serve ] && echo serve >> '${signal}'\nexit 0\n`);
  chmodSync(program, 0o755);
  return { dir, signal };
}

/** Resolves once `file` exists (watched, not polled). */
export function fileAppears(file) {
  return new Promise((resolve) => {
    const watcher = watch(dirname(file), (_, name) => {
      if (name === basename(file) && existsSync(file)) {
        watcher.close();
        resolve();
      }
    });
    if (existsSync(file)) {
      watcher.close();
      resolve();
    }
  });
}
