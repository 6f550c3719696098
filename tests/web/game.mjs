// What the game's browser tests share: the page opened with every service
// pointed at this machine, a stand-in profile backend on the same server, the
// game's state read through the page's hook (and the parts a dump hands over
// only once, kept), content coordinates mapped to the page through the
// letterbox, and a driver that races by touch.
import { touch } from "./browser.mjs";

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The profile backend's three calls, answered as the real one answers them;
// every request it gets is kept.
export class ProfileBackend {
  static USER_ID = "5f0c1a2b3c4d5e6f70819203";
  requests = [];

  handle = (req, res, body) => {
    const path = new URL(req.url, "http://localhost").pathname;
    if (!path.startsWith("/api/")) return false;
    const answer = (json, headers = {}) => {
      res.writeHead(200, { "Content-Type": "application/json", ...headers }).end(JSON.stringify(json));
    };
    const kind = /^\/api\/apps\/[^/]+\/user$/.test(path)
      ? "create"
      : path === "/api/apps/user/login"
        ? "login"
        : path === "/api/apps/user"
          ? "update"
          : "unknown";
    this.requests.push({ kind, method: req.method, path, body, cookie: req.headers.cookie ?? null });
    if (kind === "create") answer({ status: "success", userId: ProfileBackend.USER_ID, userName: "Guest 4711" });
    else if (kind === "login") answer({ status: "success" }, { "Set-Cookie": "tarnix.sid=s.web; Path=/; HttpOnly" });
    else if (kind === "update") answer({ status: "success", newUserId: ProfileBackend.USER_ID });
    else res.writeHead(404).end();
    return true;
  };
}

// The page's address: the internet probe, the profile backend and nothing else
// on this machine's server.
export function gameUrl(base, extra = []) {
  const url = new URL(base);
  const api = new URL("api/", base).href;
  for (const set of [`probeHost=${url.hostname}`, `probePort=${url.port}`, `backendBaseUrl=${api}`, ...extra])
    url.searchParams.append("set", set);
  return url.href;
}

// The game as the page reports it. A dump hands over its console lines, the
// advert calls and the requests sent once: they are kept here, in order.
export class Game {
  log = [];
  ads = [];
  http = [];

  constructor(b) {
    this.b = b;
  }

  async dump() {
    const d = await this.b.page.evaluate(() => window.apexloop.dump());
    if (d) {
      this.log.push(...d.log);
      this.ads.push(...d.ads);
      this.http.push(...d.http);
    }
    return d;
  }

  page() {
    return this.b.page.evaluate(() => window.apexloop.page());
  }

  // Waits until `check(dump)` holds, polling the page; fails at once if the page dies.
  async until(check, what, timeout = 20_000) {
    const end = Date.now() + timeout;
    let d = null;
    for (;;) {
      d = await Promise.race([
        this.b.page.evaluate(() => window.apexloop?.page().phase === "running" && window.apexloop.dump()),
        this.b.crashed,
      ]);
      if (d) {
        this.log.push(...d.log);
        this.ads.push(...d.ads);
        this.http.push(...d.http);
        if (check(d)) return d;
      }
      if (Date.now() > end) {
        const brief = d && { scene: d.scene, alert: d.alert, race: d.race && { gameState: d.race.gameState } };
        throw new Error(`${what}: not within ${timeout} ms; last ${JSON.stringify(brief)}`);
      }
      await sleep(40);
    }
  }

  // Content coordinates to page (CSS) pixels by the letterbox rule: the
  // visible area of the start (the screen metrics in the dump) fitted whole
  // and centred into the canvas. Worked out here, not asked of the page, so
  // that a wrong mapping in the page misses its buttons.
  async mapping() {
    const [d, p, dpr] = await Promise.all([
      this.dump(),
      this.page(),
      this.b.page.evaluate(() => window.devicePixelRatio),
    ]);
    const g = d.globals;
    const [outW, outH] = p.output;
    const scale = Math.min(outW / g.screenWidth, outH / g.screenHeight);
    const offsetX = (outW - g.screenWidth * scale) / 2, offsetY = (outH - g.screenHeight * scale) / 2;
    return {
      scale,
      offsetX,
      offsetY,
      page: p,
      toPage: (cx, cy) => ({
        x: ((cx - g.screenLeft) * scale + offsetX) / dpr,
        y: ((cy - g.screenTop) * scale + offsetY) / dpr,
      }),
    };
  }

  // A finger put down and lifted at a content point.
  async tap(cx, cy, id = 1) {
    const { toPage } = await this.mapping();
    const at = { ...toPage(cx, cy), id };
    await touch(this.b.cdp, "touchStart", [at]);
    await sleep(60);
    await touch(this.b.cdp, "touchEnd", [at]);
  }
}

// Degrees clockwise from straight up, as the game turns its cars.
export function bearing(dx, dy) {
  const a = (Math.atan2(dx, -dy) * 180) / Math.PI;
  return a < 0 ? a + 360 : a;
}

export function turnTowards(target, heading) {
  let d = target - heading;
  while (d > 180) d -= 360;
  while (d < -180) d += 360;
  return d;
}

// Races by touch, as a player with two thumbs would: one on the accelerator
// all along, the other on the left or right arrow to head for the racing
// line's next point (the track's path points, read from the display list),
// and backing off with the brake when the car is held by something.
export class TouchDriver {
  constructor(game, controls) {
    this.game = game;
    this.controls = controls; // content points of the accelerator, brake, left and right
    this.target = 1;
    this.steering = null; // the finger on an arrow: { control, point }
    this.pedal = null; // the finger on the accelerator or the brake
    this.nextId = 2;
    this.stuckSince = null;
    this.backingUntil = 0;
  }

  async finger(control, id) {
    const { toPage } = await this.game.mapping();
    const c = this.controls[control];
    return { control, point: { ...toPage(c.x, c.y), id } };
  }

  fingersDown() {
    return [this.pedal, this.steering].filter(Boolean).map((f) => f.point);
  }

  async setPedal(control) {
    if (this.pedal?.control === control) return;
    if (this.pedal) await touch(this.game.b.cdp, "touchEnd", [this.pedal.point]);
    this.pedal = control ? await this.finger(control, 1) : null;
    if (this.pedal) await touch(this.game.b.cdp, "touchStart", this.fingersDown());
  }

  async steer(control) {
    if (this.steering?.control === control) return;
    if (this.steering) await touch(this.game.b.cdp, "touchEnd", [this.steering.point]);
    this.steering = null;
    if (control) {
      // A fresh finger each time, as a thumb that lifts and lands again.
      this.steering = await this.finger(control, 2 + (this.nextId++ % 2));
      await touch(this.game.b.cdp, "touchStart", this.fingersDown());
    }
  }

  async release() {
    await this.steer(null);
    await this.setPedal(null);
  }

  // One look at the race and the fingers moved for it. Answers the race.
  async step() {
    const d = await this.game.dump();
    const race = d.race;
    if (!race || race.gameState !== "playing" || race.playerFinished) return race;
    const found = await this.game.b.page.evaluate(() => window.apexloop.find("p*"));
    const points = new Map(found.filter((o) => /^p\d+$/.test(o.name)).map((o) => [Number(o.name.slice(1)), o]));
    const n = race.pathPoints;
    const car = race.playerCar;
    const dist = (p) => Math.hypot(p.x - car.x, p.y - car.y);
    const point = (k) => points.get(((k - 1 + n) % n) + 1);
    // Points reached, or gone by: near and beyond, seen along the stretch into it.
    for (let i = 0; i < 3; i++) {
      const p = point(this.target), o = point(this.target - 1);
      const beyond = (car.x - p.x) * (p.x - o.x) + (car.y - p.y) * (p.y - o.y) > 0;
      if (dist(p) < 200 || (dist(p) < 700 && beyond)) this.target = (this.target % n) + 1;
      else break;
    }
    const p = point(this.target), q = point(this.target + 1);
    let aim = p;
    if (dist(p) < 400) {
      const w = (0.6 * (400 - dist(p))) / 400;
      aim = { x: p.x + (q.x - p.x) * w, y: p.y + (q.y - p.y) * w };
    }
    const off = turnTowards(bearing(aim.x - car.x, aim.y - car.y), car.rotation);

    const now = Date.now();
    if (now < this.backingUntil) return race;
    if (this.pedal?.control === "brake") await this.setPedal("accelerator");
    // Held against something: back away, turning the nose towards the aim.
    if (Math.abs(race.carSpeed) < 15) {
      this.stuckSince ??= now;
      if (now - this.stuckSince > 1500) {
        this.stuckSince = null;
        this.backingUntil = now + 1000;
        await this.setPedal("brake");
        await this.steer(off > 0 ? "right" : "left");
        return race;
      }
    } else {
      this.stuckSince = null;
    }
    await this.setPedal("accelerator");
    await this.steer(off > 5 ? "right" : off < -5 ? "left" : null);
    return race;
  }
}

// Median and 99th percentile of the frames' own work and of the time between
// their starts (the browser's pace), in milliseconds.
export function stats({ workMs, intervalMs }) {
  const pick = (xs, q) => {
    const s = [...xs].sort((a, b) => a - b);
    return s.length ? Math.round(s[Math.min(s.length - 1, Math.floor(q * s.length))] * 10) / 10 : null;
  };
  const paced = intervalMs.filter((v) => v > 0);
  return {
    frames: workMs.length,
    workMedianMs: pick(workMs, 0.5),
    work99Ms: pick(workMs, 0.99),
    intervalMedianMs: pick(paced, 0.5),
    interval99Ms: pick(paced, 0.99),
    // Frames that came later than one and a half of 60 Hz's 16.7 ms.
    late: paced.filter((v) => v > 25).length,
  };
}
