// Where the program lives and where a player's files go by default: the
// answers SDL gives (SDL_GetBasePath, SDL_GetPrefPath), found on Linux
// without SDL. A headless run opens no window and plays no sound, and SDL
// with the libraries it is linked to is most of a headless start-up: it is
// loaded only when something of it is used (see Libraries.cpp).
#pragma once

#include <string>

namespace plat {

// The executable's folder with a '/' at the end; empty when it cannot be known.
std::string programFolder();

// ORG/APP/ under $XDG_DATA_HOME (else ~/.local/share), made if missing, with
// a '/' at the end; empty when there is no such folder and it cannot be made.
std::string userDataFolder(const char* org, const char* app);

}  // namespace plat
