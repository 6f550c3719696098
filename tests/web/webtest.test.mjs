// The toolchain check page (tools/web) in headless Chromium: it must draw what
// it says it drew, let Box2D settle its car, take touches (two at once) at the
// right place, start audio at the first touch, keep a file over a reload, and
// say nothing on the console that is an error.
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import {
  ROOT,
  colourDistance,
  meanColours,
  screenshot,
  startBrowser,
  touch,
} from "./browser.mjs";

const state = (page) => page.evaluate(() => window.webtest.state());

// Waits until the page's state passes `check` (a function of the state, run in
// the page), and answers that state. Fails at once if the page dies.
async function until(b, check, what, timeout = 20_000) {
  try {
    await Promise.race([
      b.page.waitForFunction(`window.webtest && (${check})(window.webtest.state())`, {
        timeout,
        polling: 50,
      }),
      b.crashed,
    ]);
  } catch (e) {
    const now = await state(b.page).catch(() => null);
    throw new Error(`${what}: ${e.message}; state ${JSON.stringify(now)}`);
  }
  return state(b.page);
}

describe("toolchain check page", () => {
  let b;

  before(async () => {
    b = await startBrowser();
    await b.page.goto(`${b.url}webtest/`, { waitUntil: "load" });
  });

  after(async () => {
    await b?.close();
  });

  it("starts, loads its assets and draws them where it says", async () => {
    const s = await until(b, "(s) => s.frames > 30 && s.storage === 'saved'", "start");
    assert.equal(s.errors, "", "the program reported failures");
    assert.equal(s.sdl, "2.26.5");
    assert.ok(s.text, "no text drawn: the font or SDL_ttf failed");
    assert.match(s.exception, /parse error/, "a damaged JSON text was not caught");
    assert.ok(s.assetRoot, "no /Images/chars in the packed files");
    const tracks = readdirSync(join(ROOT, "levels")).filter((f) => f.endsWith(".json"));
    assert.equal(s.tracks, tracks.length, "not every track file arrived whole");

    const { png } = await screenshot(b.page, "webtest-start.png");
    const [marker, ground, clear] = await meanColours(b.browser, png, "image/png", [
      [s.marker[0] + 5, s.marker[1] + 5, s.marker[2] - 10, s.marker[3] - 10],
      [10, s.groundTop + 10, 100, 20],
      [520, 300, 100, 100],
    ]);
    assert.ok(colourDistance(marker[0], s.markerColor) <= 2, `marker is ${marker[0]}`);
    assert.ok(colourDistance(ground[0], [40, 160, 60]) <= 2, `ground is ${ground[0]}`);
    assert.ok(colourDistance(clear[0], [16, 24, 48]) <= 2, `background is ${clear[0]}`);

    // The title picture, decoded by the program (stb_image) and drawn scaled, against
    // the same file decoded by the browser: 16 cells, each within a small margin.
    const [x, y, w, h] = s.title;
    const jpeg = readFileSync(join(ROOT, "Images/title.jpg"));
    const [expected] = await meanColours(b.browser, jpeg, "image/jpeg", [[0, 0, w, h]], 4, [w, h]);
    const [drawn] = await meanColours(b.browser, png, "image/png", [[x, y, w, h]], 4);
    drawn.forEach((cell, i) => {
      assert.ok(colourDistance(cell, expected[i]) <= 10,
        `title cell ${i}: drawn ${cell.map(Math.round)}, file ${expected[i].map(Math.round)}`);
    });
  });

  it("lets the physics world settle the car on the ground", async () => {
    const s = await until(b, "(s) => !s.car.awake", "car at rest");
    const [, carY, , carH] = s.car.rect;
    assert.ok(Math.abs(carY + carH - s.groundTop) <= 2, `car bottom ${carY + carH}, ground ${s.groundTop}`);

    const { png } = await screenshot(b.page, "webtest-rest.png");
    const [[car]] = await meanColours(b.browser, png, "image/png", [s.car.rect]);
    assert.ok(colourDistance(car, [16, 24, 48]) > 20, `no car drawn at ${s.car.rect}: ${car}`);
  });

  it("takes touches, two at once, at their places, and starts audio at the first", async () => {
    const before = await state(b.page);
    assert.equal(before.audio.tried, false, "audio started before any gesture");
    const restY = before.car.y;

    await touch(b.cdp, "touchStart", [{ x: 200, y: 400, id: 1 }]);
    await touch(b.cdp, "touchStart", [{ x: 200, y: 400, id: 1 }, { x: 600, y: 300, id: 2 }]);
    await touch(b.cdp, "touchMove", [{ x: 210, y: 390, id: 1 }, { x: 600, y: 300, id: 2 }]);
    await touch(b.cdp, "touchEnd", [{ x: 600, y: 300, id: 2 }]);
    await touch(b.cdp, "touchEnd", []);

    const s = await until(b, "(s) => s.touch.ups >= 2", "two touches ended");
    assert.equal(s.touch.downs, 2);
    assert.equal(s.touch.maxFingers, 2);
    assert.equal(s.touch.active, 0);
    assert.ok(s.touch.moves >= 1, "the move never arrived");
    assert.equal(s.mouseDowns, 0, "a touch was also counted as a mouse press");
    const [lx, ly] = s.touch.lastDown;
    assert.ok(Math.abs(lx - 600) <= 2 && Math.abs(ly - 300) <= 2, `last touch at ${lx},${ly}`);

    await until(b, `(s) => s.car.y < ${restY - 0.5}`, "car thrown up by the touch");

    assert.deepEqual(
      { ...s.audio },
      { tried: true, open: true, clickLoaded: true, clickPlayed: true, musicLoaded: true, error: "" },
    );
    const audio = await b.page.evaluate(() => window.Module?.SDL2?.audioContext?.state);
    assert.equal(audio, "running");
    await screenshot(b.page, "webtest-touched.png");
  });

  it("keeps a file in the browser's storage over a reload", async () => {
    const first = await until(b, "(s) => s.storage === 'saved'", "first save");
    await b.page.reload({ waitUntil: "load" });
    const again = await until(b, "(s) => s.storage === 'saved'", "save after reload");
    assert.equal(again.launches, first.launches + 1);
    assert.equal(again.errors, "");
  });

  it("leaves nothing that is an error on the console", () => {
    assert.deepEqual(b.errors, []);
    const blocked = b.console.filter((l) => /AudioContext was not allowed to start/.test(l));
    assert.deepEqual(blocked, [], "audio was started before a gesture");
  });
});
