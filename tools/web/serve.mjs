// Serves the browser build on the loopback interface only, with the MIME types
// the page needs (application/wasm lets the browser compile while it downloads).
//
//   node tools/web/serve.mjs [DIR] [--port N]     # DIR defaults to build-web
//
// Also imported by the browser tests: serve(dir, port, {handle}) answers
// {server, url}; handle(req, res, body) may answer a request itself (a stand-in
// backend on the same origin) by returning true.
import { createServer } from "node:http";
import { createReadStream, statSync } from "node:fs";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".png": "image/png",
  ".jpg": "image/jpeg",
  ".mp3": "audio/mpeg",
  ".css": "text/css",
  ".ico": "image/x-icon",
};

export function serve(dir, port = 0, { log = false, handle = null } = {}) {
  const root = resolve(dir);
  const server = createServer(async (req, res) => {
    if (handle) {
      const chunks = [];
      for await (const chunk of req) chunks.push(chunk);
      if (handle(req, res, Buffer.concat(chunks).toString("utf8"))) return;
    }
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
    } catch {
      res.writeHead(400).end("bad request\n");
      return;
    }
    let file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(403).end("forbidden\n");
      return;
    }
    let st;
    try {
      st = statSync(file);
      if (st.isDirectory()) {
        file = join(file, "index.html");
        st = statSync(file);
      }
    } catch {
      if (log) console.log(`404 ${req.method} ${path}`);
      res.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
      return;
    }
    if (log) console.log(`200 ${req.method} ${path}`);
    res.writeHead(200, {
      "Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
      "Content-Length": st.size,
      // A rebuilt page must never be mixed with a cached older half.
      "Cache-Control": "no-store",
    });
    if (req.method === "HEAD") res.end();
    else createReadStream(file).pipe(res);
  });
  return new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, "127.0.0.1", () => {
      const { port: bound } = server.address();
      ok({ server, url: `http://127.0.0.1:${bound}/` });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let dir = "build-web";
  let port = 8080;
  for (let i = 0; i < args.length; i++) {
    if (args[i] === "--port") port = Number(args[++i]);
    else dir = args[i];
  }
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("serve: --port takes a number from 0 to 65535");
    process.exit(2);
  }
  const { url } = await serve(dir, port, { log: true });
  console.log(`serving ${resolve(dir)} at ${url} (Ctrl-C stops)`);
}
