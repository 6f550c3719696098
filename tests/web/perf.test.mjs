// Races timed without the tests' own load on the page: the game's autopilot
// drives track 1 to the finish while nobody reads the page but every two
// seconds, once at 1280 × 720 and once at 640 × 360 (one device pixel to the
// CSS pixel; headless Chromium draws WebGL on the CPU, so the picture's size
// tells). The frame times go to perf-autopilot.json in the output folder
// (scripts/test-web.sh --perf).
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, describe, it } from "node:test";
import { OUT, startBrowser } from "./browser.mjs";
import { ProfileBackend, gameUrl, sleep, stats } from "./game.mjs";

describe("races timed", () => {
  const figures = {};

  after(() => {
    writeFileSync(join(OUT, "perf-autopilot.json"), JSON.stringify(figures, null, 2) + "\n");
  });

  for (const viewport of [
    { width: 1280, height: 720, deviceScaleFactor: 1 },
    { width: 640, height: 360, deviceScaleFactor: 1 },
  ]) {
    const size = `${viewport.width}x${viewport.height}`;
    it(`runs the autopilot's race to its end at ${size} and keeps every frame's time`, async () => {
      const backend = new ProfileBackend();
      const b = await startBrowser({ viewport, handle: backend.handle, name: `perf-${size}` });
      try {
        const url = new URL(gameUrl(b.url, ["track=1", "tier=1", "car=1"]));
        url.searchParams.set("autopilot", "1");
        await b.page.goto(url.href, { waitUntil: "load" });
        const end = Date.now() + 300_000;
        while ((await Promise.race([b.page.evaluate(() => window.apexloop?.page().phase), b.crashed])) !== "ended") {
          assert.ok(Date.now() < end, "the race did not end within 5 minutes");
          await sleep(2000);
        }
        const [page, frames] = await b.page.evaluate(() => [window.apexloop.page(), window.apexloop.frames()]);
        const result = b.console.find((l) => l.includes("race result:"));
        assert.match(result ?? "", /outcome=(won|lost)/, "the race did not end");
        figures[size] = {
          toMainMs: Math.round(page.openedMs),
          toGameMs: Math.round(page.gameMadeMs),
          toTitleMs: Math.round(page.firstFrameMs),
          ...stats(frames),
          result,
        };
        assert.deepEqual(b.errors, []);
      } finally {
        await b.close();
      }
    });
  }
});
