// The game itself in headless Chromium, played by touch on a phone-shaped
// viewport (wider than the game's 16:9, two device pixels to the CSS pixel):
// it starts once the browser's storage is read, goes from the title through
// the main menu and the track screen into a race, races it to the finish with
// two thumbs, keeps the player record and the online profile over reloads
// (one of them in the middle of a write), talks to the profile backend through
// the browser's fetch, and leaves no error on the console. The frame times of
// the race and the size of the download go to perf.json in the output folder.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { gzipSync } from "node:zlib";
import { BUILD, OUT, colourDistance, meanColours, screenshot, startBrowser } from "./browser.mjs";
import { Game, ProfileBackend, TouchDriver, gameUrl, sleep, stats } from "./game.mjs";

const VIEWPORT = { width: 1040, height: 480, deviceScaleFactor: 2 };

describe("the game in the browser", () => {
  const backend = new ProfileBackend();
  const perf = {};
  let b, game, url;
  let raceResult;  // the record after the race, as the game had it

  before(async () => {
    b = await startBrowser({ viewport: VIEWPORT, handle: backend.handle, name: "game" });
    game = new Game(b);
    url = gameUrl(b.url);
  });

  after(async () => {
    writeFileSync(join(OUT, "perf.json"), JSON.stringify(perf, null, 2) + "\n");
    await b?.close();
  });

  it("starts once the storage is read, in the whole viewport, without sound before a touch", async () => {
    await b.page.goto(url, { waitUntil: "load" });
    const d = await game.until((d) => d.texts.some((t) => t.text === "tap to play!"), "the title screen");
    perf.toTapToPlayMs = Math.round(await b.page.evaluate(() => performance.now()));  // within a poll's 40 ms
    assert.equal(d.scene, "menu");
    const p = await game.page();
    perf.toTitleMs = Math.round(p.firstFrameMs);
    perf.toMainMs = Math.round(p.openedMs);  // the page's files fetched, the code compiled and started
    perf.toGameMs = Math.round(p.gameMadeMs);  // the storage read and the probe answered
    assert.equal(p.storage.state, "ready");
    assert.deepEqual(p.output, [2080, 960], "the canvas fills the viewport in device pixels");
    // A screen wider than the game's 16:9 shows more of it, as on a phone: no bands.
    assert.equal(d.globals.screenHeight, 720);
    assert.ok(Math.abs(d.globals.screenWidth - 1560) < 1e-6, `visible width ${d.globals.screenWidth}`);
    assert.equal(p.sound, "waiting", "sound before the player's first gesture");
    assert.equal(d.audio.channels["10"].sound, "sounds/music.mp3", "the music is asked for at start");
    assert.ok(game.log.includes("start-up: player record created with defaults"), game.log.join("\n"));
    assert.ok(game.log.includes("Internet access is available"), "the probe reached this machine's server");

    await sleep(300);
    const { png } = await screenshot(b.page, "title.png");
    const [[left], [right]] = await meanColours(b.browser, png, "image/png", [[0, 0, 40, 40], [1000, 440, 40, 40]]);
    for (const corner of [left, right]) assert.ok(colourDistance(corner, [0, 0, 0]) > 30, `a black corner ${corner}`);
  });

  it("goes from the title through the main menu and the track screen into a race by touch", async () => {
    let d = await game.until((d) => d.texts.some((t) => t.text === "tap to play!"), "the title, ready");
    const tapToPlay = d.texts.find((t) => t.text === "tap to play!");
    await game.tap(tapToPlay.x, tapToPlay.y);
    d = await game.until((d) => d.scene === "menu2", "the main menu");
    assert.equal((await game.page()).sound, "started", "sound starts with the first touch");
    assert.equal(await b.page.evaluate(() => window.Module?.SDL2?.audioContext?.state), "running");

    const g = d.globals;
    await sleep(700);
    await game.tap(g.centerX + 250, g.centerY);  // "race"
    await game.until((d) => d.scene === "tracks", "the track screen");
    await sleep(700);
    await game.tap(g.centerX + 380, g.centerY + 220);  // "go"
    d = await game.until((d) => d.scene === "play" && d.race?.trackReady, "the race");
    assert.equal(d.race.gameState, "waiting");
  });

  it("holds the accelerator through the countdown, the car gathers speed, and the race pauses", async () => {
    const d = await game.dump();
    const g = d.globals;
    const controls = {
      accelerator: { x: g.screenRight - 150, y: g.screenBottom - 100 },
      brake: { x: g.screenRight - 150, y: g.screenBottom - 300 },
      left: { x: g.screenLeft + 150, y: g.screenBottom - 100 },
      right: { x: g.screenLeft + 440, y: g.screenBottom - 100 },
    };
    game.driver = new TouchDriver(game, controls);
    await game.driver.setPedal("accelerator");
    let d2 = await game.until((d) => d.race.gameState === "playing", "the countdown's end", 10_000);
    await b.page.evaluate(() => window.apexloop.frames());  // the race's frames from here on
    assert.equal(d2.race.countdownShown.join(), "true,true,true,true", "the countdown was not shown whole");
    // Straight ahead for the first two seconds: the start is a straight.
    const speeds = [];
    for (let i = 0; i < 8; i++) {
      d2 = await game.dump();
      assert.equal(d2.race.gameState, "playing");
      assert.ok(d2.race.accelHeld, "the accelerator let go");
      speeds.push(d2.race.carSpeed);
      await sleep(250);
    }
    assert.ok(speeds.every((v, i) => i === 0 || v > speeds[i - 1]), `speeds ${speeds.map(Math.round)}`);
    assert.ok(speeds[7] > 80, `only ${speeds[7]} after 2 s`);
    await screenshot(b.page, "race.png");

    // The pause area at the top middle takes a third finger (nothing of the
    // page's own lies over it); the keyboard answers the dialog.
    await game.tap(g.centerX, g.screenTop + 40, 4);
    await game.until((d) => d.alert?.title === "GAME PAUSED", "the pause dialog", 5000);
    await b.page.keyboard.press("Enter");  // "RESUME", the first button, has the focus
    await game.until((d) => !d.alert && d.race.gameState === "playing", "the race again", 5000);
    await game.driver.release();  // the finger on the pedal lifts and lands again
    await game.driver.setPedal("accelerator");
  });

  it("races to the finish by touch", async () => {
    const started = Date.now();
    let race;
    do {
      race = await game.driver.step();
      assert.ok(Date.now() - started < 300_000, `no finish in 5 minutes: lap ${race?.playerLap}`);
      await sleep(25);
    } while (race && !race.playerFinished);
    await game.driver.release();
    const frames = await b.page.evaluate(() => window.apexloop.frames());
    perf.race = { ...stats(frames), viewport: VIEWPORT, polled: true };
    assert.equal(race.playerLap, 3);
    await screenshot(b.page, "finish.png");
    // Back on the track screen, which saves the record on the way.
    const d = await game.until((d) => d.scene === "tracks", "the return to the track screen", 10_000);
    raceResult = d.playerData;
    assert.ok(raceResult.coins > 0, "no coins for the race");
    assert.ok(raceResult.best[0] < 99999, "no best time for track 1");
    perf.race.raceTimeS = raceResult.best[0];
  });

  it("talks to the profile backend through the browser's fetch, with the same requests", async () => {
    // The backend client starts 10 s after start-up: long since, by now.
    const d = await game.until((d) => d.online.profile.id === ProfileBackend.USER_ID, "the profile created", 10_000);
    assert.equal(d.online.profile.userName, "Guest 4711");
    assert.deepEqual(backend.requests.map((r) => r.kind), ["create", "login"]);
    const sent = game.http.map((r) => ({ method: r.method, path: new URL(r.url).pathname, body: r.body }));
    const got = backend.requests.map((r) => ({ method: r.method, path: r.path, body: r.body }));
    assert.deepEqual(got, sent, "what arrived is what the game sent");
    assert.ok(game.log.includes("LOGIN SUCCESS"), game.log.join("\n"));
  });

  it("keeps the record and the profile over a reload", async () => {
    await b.page.waitForFunction(() => !window.apexloop.page().storage.syncing, { timeout: 10_000 });
    const saved = await storedRecord();
    assert.equal(saved.coins, raceResult.coins);
    assert.deepEqual(saved.best, raceResult.best);
    game.log = [];
    await b.page.reload({ waitUntil: "load" });
    const d = await game.until((d) => d.scene === "menu", "the title after the reload");
    assert.ok(game.log.includes("start-up: player record loaded"), game.log.join("\n"));
    assert.deepEqual(d.playerData, saved);
    // The profile read back: the client logs in with it instead of making a new one.
    const again = await game.until((d) => backend.requests.length >= 3, "the login after the reload", 15_000);
    assert.equal(again.online.profile.id, ProfileBackend.USER_ID);
    assert.equal(backend.requests[2].kind, "login");
    assert.match(backend.requests[2].body, new RegExp(`userId=${ProfileBackend.USER_ID}`));
    assert.match(backend.requests[2].cookie ?? "", /tarnix\.sid=s\.web/, "the browser's own cookie goes along");
  });

  it("loses nothing already saved when the tab goes in the middle of a write", async () => {
    // Every launch saves the record: the page reloads itself in the frame in
    // which the game has started, its write still on the way into storage.
    await b.page.reload({ waitUntil: "load" });
    const reloaded = b.page.waitForNavigation({ waitUntil: "load" });
    await b.page
      .evaluate(() => {
        const check = () => {
          const p = window.apexloop?.page();
          if (p?.phase !== "running") return requestAnimationFrame(check);
          sessionStorage.setItem("storageAtReload", JSON.stringify(p.storage));
          location.reload();
        };
        check();
      })
      .catch(() => {});  // the page may be gone before it answers
    game.log = [];
    await reloaded;
    const d = await game.until((d) => d.scene === "menu", "the title after the interrupted write");
    const writing = JSON.parse(await b.page.evaluate(() => sessionStorage.getItem("storageAtReload")));
    assert.equal(writing?.syncing, true, `no write on its way at the reload: ${JSON.stringify(writing)}`);
    assert.ok(game.log.includes("start-up: player record loaded"), game.log.join("\n"));
    assert.ok(!game.log.some((l) => /could not be read/.test(l)), game.log.join("\n"));
    assert.deepEqual(d.playerData, await storedRecord());
    assert.equal(d.playerData.coins, raceResult.coins);
  });

  it("letterboxes the picture when the page changes shape, and touches still land", async () => {
    // Taller than the start's 13:6: bands above and below, as in the window.
    await b.page.setViewport({ width: 1040, height: 720, deviceScaleFactor: 2, hasTouch: true });  // no reload
    await b.page.waitForFunction(() => window.apexloop.page().output[1] === 1440, { timeout: 5000 });
    const m = await game.mapping();
    assert.ok(Math.abs(m.offsetY - 240) < 1e-6 && Math.abs(m.offsetX) < 1e-6, `offsets ${m.offsetX}, ${m.offsetY}`);
    for (const k of ["scale", "offsetX", "offsetY"]) assert.ok(Math.abs(m[k] - m.page.view[k]) < 1e-9, k);
    const { png } = await screenshot(b.page, "letterbox.png");
    const [[top], [middle], [bottom]] = await meanColours(b.browser, png, "image/png", [
      [0, 0, 2080, 230],
      [0, 300, 2080, 800],
      [0, 1210, 2080, 230],
    ]);
    assert.ok(colourDistance(top, [0, 0, 0]) <= 1 && colourDistance(bottom, [0, 0, 0]) <= 1, `bands ${top} ${bottom}`);
    assert.ok(colourDistance(middle, [0, 0, 0]) > 30, "no picture between the bands");

    const d = await game.until((d) => d.texts.some((t) => t.text === "tap to play!"), "the title, ready");
    const tapToPlay = d.texts.find((t) => t.text === "tap to play!");
    await game.tap(tapToPlay.x, tapToPlay.y);
    await game.until((d) => d.scene === "menu2", "the main menu, through the letterbox");
    const g = d.globals;
    await sleep(700);
    await game.tap(g.centerX + 250, g.centerY);
    await game.until((d) => d.scene === "tracks", "the track screen, through the letterbox");
  });

  it("goes full screen from its button, the canvas still filling the page", async () => {
    await b.page.click("#fullscreen");
    await b.page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
    const [css, p] = await Promise.all([
      b.page.evaluate(() => [innerWidth * devicePixelRatio, innerHeight * devicePixelRatio]),
      game.page(),
    ]);
    await b.page.waitForFunction(
      ([w, h]) => {
        const [ow, oh] = window.apexloop.page().output;
        return ow === w && oh === h;
      },
      { timeout: 5000 },
      css,
    );
    assert.ok(p.phase === "running");
    assert.equal(await b.page.evaluate(() => getComputedStyle(document.getElementById("fullscreen")).display), "none");
    await b.page.evaluate(() => document.exitFullscreen());
  });

  // The player record as the browser's storage holds it (the page's copy of
  // the data folder).
  async function storedRecord() {
    return JSON.parse(
      await b.page.evaluate(() => {
        const dir = window.Module.apexStorageDir;
        return window.Module.FS.readFile(`${dir}/playerData.txt`, { encoding: "utf8" });
      }),
    );
  }

  it("is a download of at most 12 MB, compressed", () => {
    const files = ["index.html", "apexloop.js", "apexloop.wasm", "apexloop.data"];
    perf.download = {};
    for (const f of files) {
      const raw = readFileSync(join(BUILD, f));
      perf.download[f] = { bytes: raw.length, gzip: gzipSync(raw, { level: 9 }).length };
    }
    const total = (k) => Object.values(perf.download).reduce((s, v) => s + v[k], 0);
    perf.download.total = { bytes: total("bytes"), gzip: total("gzip") };
    assert.ok(perf.download.total.gzip <= 12 * 1024 * 1024, JSON.stringify(perf.download.total));
  });

  it("leaves nothing that is an error on the console", () => {
    assert.deepEqual(b.errors, []);
    const blocked = b.console.filter((l) => /AudioContext was not allowed to start/.test(l));
    assert.deepEqual(blocked, [], "audio was started before a gesture");
  });
});
