// The headless script driver: any line is run or refused with a reason, never
// a crash. Lines that would write files where the input says (shot) or run
// for long (large waits and frame counts) are left out: they are not the
// parser's business.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "platform/Backend.h"

namespace {

plat::Engine& engine() {
    static plat::Engine* e = [] {
        auto* engine = new plat::Engine(fuzz::quietEngine(fuzz::scratch() + "/data"));
        // The handlers print what they are given, as the game's do.
        engine->push().init("app", "sender", [](const std::string& message, const nlohmann::json& data, bool) {
            std::string shown = message + data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            (void)shown;
        });
        engine->push().idsAvailableCallback([](const std::string&, const std::optional<std::string>&) {});
        return engine;
    }();
    return *e;
}

// The first two words as the driver reads them (comments cut, quotes read).
std::vector<std::string> firstWords(std::string line) {
    if (line.rfind("push notify", 0) != 0) line = line.substr(0, line.find('#'));
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size() && out.size() < 2) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size()) break;
        std::string w;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                w += line[i];
            }
            ++i;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
        }
        out.push_back(w);
    }
    return out;
}

bool allowed(const std::string& line) {
    auto w = firstWords(line);
    if (w.empty()) return true;
    if (w[0] == "shot") return false;
    if (w[0] == "wait" || w[0] == "frames") {
        if (w.size() < 2) return true;
        char* end = nullptr;
        double v = std::strtod(w[1].c_str(), &end);
        return !(std::isfinite(v) && v > (w[0] == "wait" ? 2000 : 120)) && !std::isinf(v);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static plat::ScriptRunner runner(engine(), "/dev/null");
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!allowed(line)) continue;
        std::string error;
        bool ok = runner.run(line, error);
        FUZZ_CHECK(ok || !error.empty(), "a refused line says why");
        if (engine().exitRequested()) break;
    }
    // Whatever the lines opened, the next input starts without it.
    if (engine().alerts().isOpen()) engine().alerts().answer(0);
    engine().dump();
    return 0;
}
