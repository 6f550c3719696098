// What the browser tests share: the build served on loopback, Debian's Chromium
// started headless through puppeteer-core (which never downloads a browser of its
// own), a record of everything the page's console says, touches sent the way a
// touch screen sends them (DevTools Input.dispatchTouchEvent), and screenshots
// read back as pixels.
import { accessSync, constants, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { delimiter, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { serve } from "../../tools/web/serve.mjs";

export const ROOT = resolve(fileURLToPath(new URL("../..", import.meta.url)));
export const BUILD = resolve(process.env.APEX_WEB_BUILD ?? join(ROOT, "build-web"));
export const OUT = resolve(process.env.APEX_WEB_OUT ?? join(BUILD, "test-output"));

// The chromium on PATH (Debian's package), or $CHROMIUM.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const path = join(dir, name);
      try {
        accessSync(path, constants.X_OK);
        return path;
      } catch {}
    }
  }
  throw new Error("no chromium on PATH: apt-get install chromium (scripts/test-web.sh does)");
}

const FLAGS = [
  "--headless=new",
  // WebGL on the CPU: there is no GPU here, and the same pixels everywhere.
  "--use-angle=swiftshader",
  "--enable-unsafe-swiftshader",
  "--no-first-run",
  "--no-default-browser-check",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--disable-extensions",
  "--disable-default-apps",
  "--metrics-recording-only",
  "--mute-audio",
  // The frame loop must not slow down for a tab nobody looks at. (The autoplay
  // policy stays as it is: audio has to start at a gesture, as on a phone.)
  "--disable-background-timer-throttling",
  "--disable-renderer-backgrounding",
  "--disable-backgrounding-occluded-windows",
];

// A browser with a fresh profile of its own (kept for the whole session, so
// IndexedDB outlives a reload) and a console record.
// `name` names its console record (NAME-console.log; console.log without one).
export async function startBrowser({ viewport = { width: 960, height: 540 }, handle = null, name = "" } = {}) {
  mkdirSync(OUT, { recursive: true });
  const { server, url } = await serve(BUILD, 0, { handle });
  const profile = mkdtempSync(join(OUT, "profile-"));
  const args = [...FLAGS, `--user-data-dir=${profile}`];
  // Chromium's sandbox refuses to start as root; anyone else keeps it.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    args,
    ignoreDefaultArgs: ["--enable-automation"],
    protocolTimeout: 60_000,
  });
  const console = [];
  const errors = [];
  const page = await browser.newPage();
  // Settles (never resolves) at the page's first uncaught exception, so a wait
  // on a page that has died fails at once instead of at its time-out.
  let crash;
  const crashed = new Promise((_, fail) => (crash = fail));
  crashed.catch(() => {});
  watch(page, console, errors, (message) => crash(new Error(`the page died: ${message}`)));
  await page.setViewport({ ...viewport, hasTouch: true });
  const cdp = await page.createCDPSession();
  return {
    browser,
    page,
    cdp,
    url,
    console,
    errors,
    crashed,
    async close() {
      writeFileSync(join(OUT, name ? `${name}-console.log` : "console.log"), console.join("\n") + "\n");
      await browser.close().catch(() => {});
      server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Every console line is kept; errors, uncaught exceptions, failed requests and
// HTTP errors are also kept apart, since any of them fails a test.
function watch(page, lines, errors, died) {
  page.on("console", (m) => {
    const line = `${m.type()}: ${m.text()}`;
    lines.push(line);
    if (m.type() === "error" || m.type() === "assert") errors.push(line);
  });
  page.on("pageerror", (e) => {
    // A C++ exception nobody catches arrives as a bare number, not an Error.
    const message = e instanceof Error ? e.message : `uncaught value ${String(e)}`;
    lines.push(`exception: ${e instanceof Error ? e.stack : message}`);
    errors.push(`exception: ${message}`);
    died(message);
  });
  // The page may talk to the loopback server only.
  page.on("request", (r) => {
    const url = new URL(r.url());
    if (["data:", "blob:"].includes(url.protocol) || url.hostname === "127.0.0.1") return;
    lines.push(`request off the machine: ${r.url()}`);
    errors.push(`request off the machine: ${r.url()}`);
  });
  page.on("requestfailed", (r) => {
    const line = `request failed: ${r.url()} ${r.failure()?.errorText ?? ""}`;
    lines.push(line);
    errors.push(line);
  });
  page.on("response", (r) => {
    if (r.status() >= 400) {
      lines.push(`http ${r.status()}: ${r.url()}`);
      errors.push(`http ${r.status()}: ${r.url()}`);
    }
  });
}

// Touches in page (CSS) pixels, as DevTools takes them: touchStart and
// touchMove with every finger that is down after the event; touchEnd and
// touchCancel with the fingers lifted (none listed: all of them).
export async function touch(cdp, type, points) {
  await cdp.send("Input.dispatchTouchEvent", {
    type,
    touchPoints: points.map(({ x, y, id }) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

export async function screenshot(page, name) {
  const path = join(OUT, name);
  const png = await page.screenshot({ path, type: "png" });
  return { path, png: Buffer.from(png) };
}

// Mean colours of rectangles of a PNG (or JPEG), each split into a grid of
// cells: decoded by the browser itself in a blank page of its own, so the page
// under test sees nothing of it. Answers [rect][cell] = [r, g, b].
export async function meanColours(browser, image, mime, rects, grid = 1, scale = null) {
  const scratch = await browser.newPage();
  try {
    return await scratch.evaluate(
      async (data, mime, rects, grid, scale) => {
        const img = new Image();
        img.src = `data:${mime};base64,${data}`;
        await img.decode();
        const w = scale ? scale[0] : img.naturalWidth;
        const h = scale ? scale[1] : img.naturalHeight;
        const canvas = new OffscreenCanvas(w, h);
        const g = canvas.getContext("2d");
        g.drawImage(img, 0, 0, w, h);
        return rects.map(([x, y, rw, rh]) => {
          const cells = [];
          for (let cy = 0; cy < grid; cy++) {
            for (let cx = 0; cx < grid; cx++) {
              const x0 = x + Math.floor((cx * rw) / grid), x1 = x + Math.floor(((cx + 1) * rw) / grid);
              const y0 = y + Math.floor((cy * rh) / grid), y1 = y + Math.floor(((cy + 1) * rh) / grid);
              const px = g.getImageData(x0, y0, x1 - x0, y1 - y0).data;
              const sum = [0, 0, 0];
              for (let i = 0; i < px.length; i += 4) for (let c = 0; c < 3; c++) sum[c] += px[i + c];
              const n = px.length / 4;
              cells.push(sum.map((s) => s / n));
            }
          }
          return cells;
        });
      },
      image.toString("base64"),
      mime,
      rects,
      grid,
      scale,
    );
  } finally {
    await scratch.close();
  }
}

export function colourDistance(a, b) {
  return Math.max(...a.map((v, i) => Math.abs(v - b[i])));
}
