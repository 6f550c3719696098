// Headless mode: the command line, the script driver and the virtual clock.
#include <cctype>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/Backend.h"
#include "platform/Numbers.h"
#include "platform/ProgramFolders.h"
#include "platform/Render.h"

namespace plat {

using nlohmann::json;

namespace {
constexpr double kFrameMs = 1000.0 / 60.0;
// Without a script a headless run lasts until the game asks to end, at most
// this much virtual time.
constexpr double kUnscriptedLimitMs = 3600.0 * 1000.0;

// Numbers in scripts and on the command line, read with the engine's
// parseNumber. Written by hand, they may also come as C's strtod and strtol
// take them: after spaces, with a plus sign, and (not whole numbers) in
// hexadecimal, "0x1p4".
std::string_view afterSpaces(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    return s;
}

// Only a plus sign followed by something other than a second sign is dropped: "+5" reaches
// parseNumber as "5", while "+-5", "++5" and a lone "+" reach it as they stand.
bool toInt(std::string_view s, int& out) {
    s = afterSpaces(s);
    if (s.size() >= 2 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
    return parseNumber(s, out);
}

// The sign comes off by hand so that a hexadecimal prefix can be seen behind it: "-0x1p4" loses
// "-", then "0x", "1p4" is read as 16 and the result is -16. `out` may be written even when the
// answer is false, so use it only after true.
bool toDouble(std::string_view s, double& out) {
    s = afterSpaces(s);
    bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) return false;  // one sign only
    bool hex = s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    if (hex) s.remove_prefix(2);
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) return false;  // "0x-1" is no number
    if (!parseNumber(s, out, hex ? std::chars_format::hex : std::chars_format::general)) return false;
    if (negative) out = -out;
    // Finite; and as strtod has it, a decimal number too small for a normal
    // double is out of range (a hexadecimal one may name such a double exactly).
    return out == 0 || std::isnormal(out) || (hex && std::isfinite(out));
}

// Splits at the first small "x": "960x640" gives 960 and 640. `w` and `h` are written as they are
// read, so a refused "960x0" still changes them; parseCommandLine then reports an error.
bool parseScreen(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    std::string_view v = s;
    return toInt(v.substr(0, x), w) && toInt(v.substr(x + 1), h) && w > 0 && h > 0;
}

// Splits a line into words; "double quoted words" may hold spaces. `ends`
// gets where each word ends, `unclosed` the index of the first word whose
// quote is never closed (or the number of words when every quote is).
std::vector<std::string> words(const std::string& line, std::vector<std::size_t>* ends = nullptr,
                               std::size_t* unclosed = nullptr) {
    // A quote opens a quoted word only where a word starts: 'a"b c"' gives the two words 'a"b' and
    // 'c"'. Two quotes with nothing between them give an empty word.
    std::vector<std::string> out;
    std::size_t i = 0;
    std::size_t open = std::string::npos;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') {
                // Inside quotes a backslash is dropped and the character after it kept as it is,
                // so \" is a quote and \n just an n. At the very end of the line the backslash
                // stays.
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                w += line[i++];
            }
            if (i < line.size())
                ++i;  // the closing quote
            else if (open == std::string::npos)
                open = out.size();
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
        }
        out.push_back(w);
        if (ends) ends->push_back(i);
    }
    if (unclosed) *unclosed = open == std::string::npos ? out.size() : open;
    return out;
}

}  // namespace

// Reads from left to right and stops at the first error, left in cl.error for the caller to check.
// Arguments it does not know are no error: they go to cl.extra in their order.
CommandLine parseCommandLine(int argc, char** argv) {
    CommandLine cl;
    // Steps `i` past the value, so the loop does not take a value for a flag, even one that starts
    // with dashes. Without a value it sets the error, which also ends the loop.
    auto need = [&](int& i, const std::string& flag) -> std::string {
        if (i + 1 >= argc) {
            cl.error = flag + " needs a value";
            return "";
        }
        return argv[++i];
    };
    for (int i = 1; i < argc && cl.error.empty(); ++i) {
        std::string a = argv[i];
        if (a == "--headless")
            cl.engine.headless = true;
        else if (a == "--simulator")
            cl.engine.simulator = true;
        else if (a == "--data-dir")
            cl.engine.dataDir = need(i, a);
        else if (a == "--data-root")
            cl.dataRoot = need(i, a);
        else if (a == "--script")
            cl.script = need(i, a);
        else if (a == "--dump")
            cl.dumpPath = need(i, a);
        else if (a == "--set") {
            std::string kv = need(i, a);
            // The first "=" splits, so "A=b=c" sets A to "b=c", and "A=" sets it to an empty text.
            // The tests of cl.error keep the message from `need` when the value itself is missing.
            auto eq = kv.find('=');
            if (cl.error.empty() && (eq == std::string::npos || eq == 0))
                cl.error = "--set needs NAME=VALUE, got '" + kv + "'";
            else if (cl.error.empty())
                cl.engine.settings[kv.substr(0, eq)] = kv.substr(eq + 1);
        } else if (a == "--screen") {
            std::string s = need(i, a);
            if (cl.error.empty() && !parseScreen(s, cl.engine.screenWidth, cl.engine.screenHeight))
                cl.error = "--screen needs WIDTHxHEIGHT, got '" + s + "'";
        } else
            cl.extra.push_back(a);
    }
    // Without --data-dir, or with an empty one, the user's data folder is taken. Trailing slashes
    // are cut from this default only, a lone "/" stays, and the last resort is relative to the
    // working directory.
    if (cl.engine.dataDir.empty()) {
        cl.engine.dataDir = userDataFolder("ApexLoop", "apexloop");
        if (!cl.engine.dataDir.empty()) {
            while (cl.engine.dataDir.size() > 1 && cl.engine.dataDir.back() == '/') cl.engine.dataDir.pop_back();
        } else {
            cl.engine.dataDir = ".apexloop-data";
        }
    }
    return cl;
}

ScriptRunner::ScriptRunner(Engine& engine, std::string dumpPath) : engine_(engine), dumpPath_(std::move(dumpPath)) {}

// The frame count times the frame length, not a running sum, so rounding errors do not pile up
// over a long run.
double ScriptRunner::virtualNow() const { return frame_ * kFrameMs; }

void ScriptRunner::frame() {
    // Counted before the engine runs, so the first frame comes at about 16.667 ms and not at 0.
    ++frame_;
    engine_.runFrame(virtualNow());
}

bool ScriptRunner::run(const std::string& line, std::string& error) {
    // What a handler of the game throws while a line drives it (a push
    // message, an advert, a sign-in) is a runtime error like any other.
    try {
        return runLine(line, error);
    } catch (const std::exception& e) {
        // The line counts as done and the script goes on with the next one; what was left of this
        // line, such as the remaining frames of a wait, is not run.
        engine_.reportRuntimeError(e.what());
        return true;
    }
}

bool ScriptRunner::runLine(const std::string& rawLine, std::string& error) {
    std::string line = rawLine;
    auto hash = line.find('#');
    // A '#' inside a quoted word or JSON is part of it only for push notify.
    if (hash != std::string::npos && line.rfind("push notify", 0) != 0) line = line.substr(0, hash);
    std::vector<std::size_t> ends;
    std::size_t unclosed = 0;
    auto w = words(line, &ends, &unclosed);
    if (w.empty()) return true;
    const std::string& cmd = w[0];
    // After "push notify MESSAGE" comes JSON, read as such.
    const bool jsonFollows = cmd == "push" && w.size() >= 3 && w[1] == "notify";
    // In "push notify" the words from the fourth on are pieces of JSON text, so an open quote
    // there is left to the JSON parser. The comma form used here and below sets `error` and
    // returns false in one statement.
    if (unclosed < (jsonFollows ? std::size_t(3) : w.size()))
        return error = "word " + std::to_string(unclosed + 1) + " opens a quote that is never closed", false;
    auto argc = [&](std::size_t lo, std::size_t hi) {
        if (w.size() - 1 < lo || w.size() - 1 > hi) {
            error = "'" + cmd + "' takes " +
                    (lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi)) + " arguments";
            return false;
        }
        return true;
    };
    double d;
    int n;
    if (cmd == "wait") {
        if (!argc(1, 1)) return false;
        if (!toDouble(w[1], d) || d < 0) return error = "wait needs milliseconds", false;
        // Whole frames run until the target is reached: from 0, "wait 100" takes 6 frames and
        // "wait 20" takes 2, ending at 33.3 ms. The 1e-6 in the loop keeps a rounding error from
        // costing one frame more.
        double target = virtualNow() + d;
        while (virtualNow() < target - 1e-6 && !engine_.exitRequested()) frame();
    } else if (cmd == "frames") {
        if (!argc(1, 1)) return false;
        if (!toInt(w[1], n) || n < 0) return error = "frames needs a count", false;
        for (int i = 0; i < n && !engine_.exitRequested(); ++i) frame();
    } else if (cmd == "touch") {
        if (!argc(3, 4)) return false;
        TouchEvent e;
        if (!parseTouchPhase(w[1], e.phase)) return error = "unknown touch phase '" + w[1] + "'", false;
        double x, y;
        if (!toDouble(w[2], x) || !toDouble(w[3], y)) return error = "touch needs X Y", false;
        e.x = x;
        e.y = y;
        if (w.size() == 5 && !toInt(w[4], e.id)) return error = "touch id must be a number", false;
        engine_.injectTouch(e);
    } else if (cmd == "tap") {
        if (!argc(2, 2)) return false;
        double x, y;
        if (!toDouble(w[1], x) || !toDouble(w[2], y)) return error = "tap needs X Y", false;
        engine_.injectTap(x, y);
    } else if (cmd == "key") {
        if (!argc(2, 2)) return false;
        KeyPhase phase;
        if (!parseKeyPhase(w[2], phase)) return error = "key phase must be down or up", false;
        engine_.injectKey(keyEvent(w[1], phase));
    } else if (cmd == "alert") {
        if (!argc(1, 1)) return false;
        if (!engine_.alerts().isOpen()) return error = "no alert is open", false;
        // "dismiss" is passed on as 0, which is why a typed button number must be at least 1.
        int button = 0;
        if (w[1] != "dismiss" && (!toInt(w[1], button) || button < 1))
            return error = "alert needs a button number from 1 or 'dismiss'", false;
        if (!engine_.alerts().answer(button)) return error = "the open alert has no button " + w[1], false;
    } else if (cmd == "net") {
        if (!argc(0, 0)) return false;
        engine_.http().waitIdle(10000);
    } else if (cmd == "push") {
        if (w.size() >= 3 && w[1] == "ids") {
            if (!argc(2, 3)) return false;
            std::optional<std::string> token;
            if (w.size() == 4) token = w[3];
            engine_.push().deliverIds(w[2], token);
        } else if (w.size() >= 3 && w[1] == "notify") {
            // The JSON is cut from the line itself, because words() has taken quotes and
            // backslashes out of `w`. In 'push notify "Hi" {"n": 1}' ends[2] is 16, just behind
            // the closing quote of the message.
            std::string rest = line.substr(ends[2]);
            json data = nullptr;
            auto first = rest.find_first_not_of(" \t");
            if (first != std::string::npos) {
                // Parsed with exceptions off: bad text gives a discarded value and so a script
                // error that ends the run. A throw would be caught in run() and the script would
                // carry on.
                data = json::parse(rest.substr(first), nullptr, false);
                if (data.is_discarded()) return error = "push notify: the additional data is not JSON", false;
            }
            if (!engine_.push().deliverNotification(w[2], data))
                return error = "push notify: the additional data is nested deeper than " +
                               std::to_string(Push::kMaxDataDepth) + " levels",
                       false;
        } else {
            return error = "push needs 'ids PLAYERID [TOKEN]' or 'notify MESSAGE [JSON]'", false;
        }
    } else if (cmd == "ads") {
        if (!argc(2, 2) || w[1] != "ready") return error = "ads needs 'ready PROVIDER'", false;
        engine_.ads().makeReady(w[2]);
    } else if (cmd == "gamenet") {
        if (w.size() == 2 && w[1] == "init")
            engine_.gameNet().completeInit();
        else if (w.size() == 4 && w[1] == "player")
            engine_.gameNet().signIn(GamePlayer{w[2], w[3]});
        else
            return error = "gamenet needs 'init' or 'player ALIAS ID'", false;
    } else if (cmd == "shot") {
        if (!argc(1, 1)) return false;
        if (!renderShot(engine_, w[1], error)) return error = "shot " + w[1] + ": " + error, false;
    } else if (cmd == "dump") {
        if (!argc(0, 0)) return false;
        // No indentation, so each dump is one line; bytes that are not valid UTF-8 are replaced,
        // where the default handler would throw.
        std::string text = engine_.dump().dump(-1, ' ', false, json::error_handler_t::replace);
        if (dumpPath_.empty()) {
            std::cout << text << std::endl;
        } else {
            // Opened anew for each dump and appended to, so the dumps of a script follow one
            // another, after whatever the file already held.
            std::ofstream f(dumpPath_, std::ios::app);
            if (!f) return error = "cannot write the dump file " + dumpPath_, false;
            f << text << "\n";
        }
    } else {
        error = "unknown command '" + cmd + "'";
        return false;
    }
    return true;
}

int runHeadless(Engine& engine, const std::string& scriptPath, const std::string& dumpPath) {
    ScriptRunner runner(engine, dumpPath);
    if (scriptPath.empty()) {
        while (!engine.exitRequested() && runner.virtualNow() < kUnscriptedLimitMs) runner.frame();
        return engine.exitCode();
    }
    std::ifstream f(scriptPath);
    if (!f) {
        std::cerr << "apexloop: cannot open the script " << scriptPath << std::endl;
        return 2;
    }
    std::string line;
    int number = 0;
    while (std::getline(f, line)) {
        ++number;
        // Once the game has asked to end, the remaining lines are neither run nor checked for
        // mistakes, and the game's own exit code is returned.
        if (engine.exitRequested()) break;
        std::string error;
        if (!runner.run(line, error)) {
            std::cerr << "apexloop: script " << scriptPath << " line " << number << ": " << error << std::endl;
            return 2;
        }
    }
    return engine.exitCode();
}

}  // namespace plat
