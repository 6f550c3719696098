#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/seeds/TARGET/ from
the shipped files: the five tracks (cut down to a few objects per layer, so
that every input stays small and quick), the player record of the pictures,
the menu script, and profile files and backend answers as the game writes and
reads them. Deterministic: running it again gives the same files."""
import json
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SEEDS = os.path.join(HERE, "seeds")


def out(target, name, data):
    d = os.path.join(SEEDS, target)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def compact(obj):
    return json.dumps(obj, separators=(",", ":"), ensure_ascii=False)


def tracks():
    for n in range(1, 6):
        with open(os.path.join(ROOT, "levels", "level%d.json" % n)) as f:
            track = json.load(f)
        used = set()
        for layer in track["layers"]:
            # The first objects of each layer, and one of every asset it uses.
            kept, seen = [], set()
            for o in layer["objects"]:
                asset = o.get("asset")
                if len(kept) < 2 or (asset not in seen and len(kept) < 4):
                    kept.append(o)
                seen.add(asset)
            layer["objects"] = kept
            used.update(o.get("asset") for o in kept)
        track["assets"] = {k: v for k, v in track["assets"].items() if k in used}
        out("track_loader", "level%d.json" % n, compact(track))
    for rel in ("tests/fixtures/levels/circuit.json", "tests/fixtures/race/level1.json"):
        with open(os.path.join(ROOT, rel)) as f:
            out("track_loader", rel.replace("/", "_"), compact(json.load(f)))


def player_records():
    with open(os.path.join(ROOT, "docs", "screenshots", "record.json")) as f:
        record = json.load(f)
    out("player_record", "pictures.json", compact(record))
    first = dict(record, coins=0, chosen=1, trackchosen=1, difficulty=1, ratetime=0,
                 best=[99999] * 10, car=[1] + [0] * 10, var=[1] + [0] * 99)
    out("player_record", "first_run.json", compact(first))
    out("player_record", "rating_time.json", compact(dict(record, ratetime=-6000000000)))
    out("player_record", "repairs.json", compact(dict(record, coins=-5, chosen="2", best=[1, 2])))
    out("player_record", "cut_off.json", compact(record)[:120])


def profiles():
    full = {"id": "5f0c1a2b", "userName": "Guest 4711", "pushId": "p-1",
            "pushRegId": "dGhpcy1pcy1hLWZha2UtcmVnaXN0cmF0aW9uLXRva2Vu:APA91bF", "googleId": "g-17"}
    out("profile", "full.txt", compact(full))
    out("profile", "empty_fields.txt", compact({k: "" for k in full}))
    out("profile", "escaped.txt", json.dumps(dict(full, userName="Zo\u00eb \"J\" \\ /", pushRegId="tok\"en/\u00e9"),
                                             separators=(",", ":")))
    out("profile", "missing_key.txt", compact({"id": "u1", "userName": "Ann", "pushId": "p", "pushRegId": "r"}))
    out("profile", "wrong_type.txt", '{"id":"stored","userName":7}')


def answers():
    # One byte: request (0 create, 1 login, 2 update) + 4 a cookie line
    # follows + 16 a cookie held before; then the cookie line; then the body.
    out("backend_answer", "created", b"\x00" + compact(
        {"status": "success", "userId": "6a1b2c3d4e5f60718293a4b5", "userName": "Guest 4711"}).encode())
    out("backend_answer", "login", b"\x05tarnix.sid=s.Qm9vdGhfY29va2llX3ZhbHVl; Path=/; HttpOnly\n" +
        b'{"status":"success"}')
    out("backend_answer", "updated", b"\x12" + compact({"status": "success", "newUserId": "77"}).encode())
    out("backend_answer", "failed", b"\x01" + b'{"status":"failed","message":"no such user"}')
    out("backend_answer", "not_json", b"\x00<html>502 Bad Gateway</html>\r\n")
    out("backend_answer", "transport", b"\x08")


def scripts():
    shutil.copy(os.path.join(ROOT, "docs", "screenshots", "menus.script"),
                os.path.join(SEEDS, "script", "menus.script"))
    out("script", "every_command.script", "\n".join([
        "# every command once",
        "wait 100", "frames 2", "touch began 10 20 2", "touch moved 11 21 2", "touch ended 11 21 2",
        "tap 640 360", "key back down", "key back up", "alert dismiss", "net",
        "push ids push-player-7 dGhpcy1pcy1hLWZha2U", 'push notify "New track!" {"discount": 30}',
        'push notify hi {"actionSelected": "id-2"}', "ads ready admob", "ads ready vungle",
        "gamenet init", 'gamenet player "Zo\u00eb & Co" g-77', "dump", ""]))


def main():
    if os.path.isdir(SEEDS):
        shutil.rmtree(SEEDS)
    os.makedirs(os.path.join(SEEDS, "script"))
    tracks()
    player_records()
    profiles()
    answers()
    scripts()


if __name__ == "__main__":
    main()
