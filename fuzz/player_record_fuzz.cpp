// The player record through the file layer: whatever "playerData.txt"
// holds, opening it never fails; a damaged file is kept aside byte for byte;
// the repaired record saves and opens again exactly, without repairs; and a
// save leaves no temporary file behind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/Storage.h"
#include "shell/PlayerRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dir = fuzz::scratch() + "/record";
    fuzz::emptyFolder(dir);
    const std::string content(reinterpret_cast<const char*>(data), size);
    const std::string name = apex::kPlayerRecordName;
    fuzz::write(dir + "/" + name, content);
    // A save cut short by a kill, older than the record: it goes at the start.
    fuzz::write(dir + "/" + name + ".tmp-1", content.substr(0, content.size() / 2));
    std::filesystem::last_write_time(dir + "/" + name + ".tmp-1",
                                     std::filesystem::last_write_time(dir + "/" + name) - std::chrono::hours(1));

    std::vector<std::string> log;
    auto logFn = [&](const std::string& l) { log.push_back(l); };
    apex::OpenedRecord first;
    {
        plat::Files files(dir, logFn);
        FUZZ_CHECK(!files.exists(name + ".tmp-1"), "an older leftover goes when the folder opens");
        plat::Store store(files, logFn);
        nlohmann::json stored = store.load(name);
        FUZZ_CHECK(stored.is_object(), "the store always gives an object");
        if (files.exists(name + ".damaged-1"))
            FUZZ_CHECK(fuzz::read(files.path(name + ".damaged-1")) == content, "a damaged record is kept whole");
        first = apex::openPlayerRecord(stored, 5);
        FUZZ_CHECK(store.save(name, first.data.toJson()), "the record saves");
    }
    for (const auto& f : fuzz::filesIn(dir))
        FUZZ_CHECK(f.find(".tmp-") == std::string::npos, "no temporary file is left after a save");

    plat::Files files(dir, logFn);
    plat::Store store(files, logFn);
    log.clear();
    apex::OpenedRecord again = apex::openPlayerRecord(store.load(name), 5);
    FUZZ_CHECK(log.empty(), "the saved record reads without a word");
    FUZZ_CHECK(!again.firstRun, "the saved record is no first run");
    FUZZ_CHECK(again.repairs.empty(), "the saved record needs no repair");
    FUZZ_CHECK(again.data == first.data, "the saved record comes back exactly");
    return 0;
}
