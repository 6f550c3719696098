// Where the game's pictures, sounds and tracks are: the folder holding
// Images/chars/, sounds/ and levels/.
//
// Looked for, first match wins:
//   1. the folder given with --data-root (if given, nothing else is tried);
//   2. the folder in APEX_ASSETS (likewise);
//   3. PROGRAM/../share/apexloop: an installed copy (PREFIX/bin/apexloop);
//   4. PROGRAM/ and PROGRAM/..: data beside the program, or a build folder
//      inside the source tree;
//   5. the source tree the program was built from, unless built without it.
// PROGRAM is the folder the executable lives in.
#pragma once

#include <string>
#include <vector>

namespace plat {

struct DataRootSearch {
    std::string flag;        // --data-root ("" = not given)
    std::string env;         // APEX_ASSETS ("" = not set)
    std::string programDir;  // folder of the executable ("" = unknown)
    std::string sourceDir;   // source tree the program was built from ("" = none)
};

struct DataRoot {
    std::string folder;              // the folder found; empty when none was
    std::vector<std::string> tried;  // every folder looked at, each with why it was not taken
    std::string error;               // non-empty when none was found: names every folder tried
};

// Pure: looks only at the file system under the folders it is given.
DataRoot findDataRoot(const DataRootSearch& search);

// The search for this program: its executable's folder (from SDL, else from
// argv0), APEX_ASSETS, and the source tree when the build keeps it.
DataRoot findDataRoot(const std::string& flag, const char* argv0);

}  // namespace plat
