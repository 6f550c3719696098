# The browser build (WebAssembly, Emscripten). Configure it with emcmake:
#
#   scripts/web-deps.sh                          # once: the libraries, into the prefix
#   emcmake cmake -S . -B build-web -G Ninja
#   cmake --build build-web -j6
#
# (scripts/web.sh does all three.) The libraries are the ones scripts/web-deps.sh
# built for WebAssembly from Debian's sources; Emscripten's own ports are never
# used, since they would download at build time.

set(APEX_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build-web/deps/prefix" CACHE PATH
  "Prefix holding the WebAssembly builds of SDL2, SDL2_image, SDL2_mixer, SDL2_ttf and Box2D")
if(NOT EXISTS "${APEX_WEB_PREFIX}/lib/cmake/SDL2/SDL2Config.cmake")
  message(FATAL_ERROR "No WebAssembly libraries in ${APEX_WEB_PREFIX}: run scripts/web-deps.sh first")
endif()

# Emscripten's toolchain only searches its own sysroot; the prefix goes first,
# ahead of the sysroot's old SDL 1 headers.
list(PREPEND CMAKE_FIND_ROOT_PATH "${APEX_WEB_PREFIX}")

# Emscripten runs JavaScript tools that need Debian's node modules (acorn); a node
# that is not Debian's own does not look there, so every link sets NODE_PATH.
set(APEX_WEB_NODE_PATH "/usr/share/nodejs" CACHE PATH "Where Emscripten's node modules live")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=${APEX_WEB_NODE_PATH}")

find_package(SDL2 REQUIRED CONFIG)
# SDL2_image decodes PNG and JPEG itself here (stb_image), yet its 2.6 package
# file still asks for libpng and libjpeg; its library links neither, so empty
# stand-ins answer that question.
foreach(codec PNG::PNG JPEG::JPEG)
  if(NOT TARGET ${codec})
    add_library(${codec} INTERFACE IMPORTED)
  endif()
endforeach()
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
if(SDL2_VERSION VERSION_LESS 2.0)
  message(FATAL_ERROR "found SDL ${SDL2_VERSION} in ${SDL2_DIR}, not SDL2")
endif()
# SDL2's audio calls two of Emscripten's JavaScript helpers that are only linked
# in on request (the SDL2 port asks for them itself; our own build must). Their
# names start with "$", which no quoting carries through CMake, Ninja and the
# shell intact, so the list goes in a file.
file(WRITE ${CMAKE_BINARY_DIR}/sdl2-js-deps.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
set_property(TARGET SDL2::SDL2-static APPEND PROPERTY INTERFACE_LINK_OPTIONS
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/sdl2-js-deps.json")

# The desktop build's target names, so the rest of the build links the same way.
foreach(lib SDL2_image SDL2_mixer SDL2_ttf)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
  endif()
endforeach()
# nlohmann/json is header-only: scripts/web-deps.sh links Debian's header into the prefix.
if(NOT TARGET nlohmann_json::nlohmann_json)
  if(NOT EXISTS "${APEX_WEB_PREFIX}/include/nlohmann/json.hpp")
    message(FATAL_ERROR "No nlohmann/json.hpp in ${APEX_WEB_PREFIX}/include: run scripts/web-deps.sh")
  endif()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${APEX_WEB_PREFIX}/include")
endif()

# The game catches exceptions (a damaged file, a garbage answer); Emscripten
# builds without catching unless asked, and a throw would then end the page.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Link options every page of ours shares: memory that grows with the game, the
# browser's storage behind the file system (IDBFS), the entry point and the
# runtime helpers the page's script and the browser tests call.
set(APEX_WEB_LINK_OPTIONS
  -sALLOW_MEMORY_GROWTH=1
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['ccall','cwrap','UTF8ToString','FS']"
  -sENVIRONMENT=web
)

# The game's files as the page's file system holds them, at the paths the desktop
# build finds them: pictures, sounds and tracks at the top (SDL's base path is
# "/" in a browser), the alert dialogs' fonts where Debian keeps them. Answers
# the --preload-file entries in ${assets_var} and the files in ${files_var}.
function(apex_web_game_assets assets_var files_var)
  set(fontdir /usr/share/fonts/truetype/dejavu)
  file(GLOB_RECURSE images CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Images/*)
  file(GLOB sounds CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sounds/*)
  file(GLOB tracks CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/levels/*.json)
  set(assets ${CMAKE_SOURCE_DIR}/Images@/Images ${CMAKE_SOURCE_DIR}/sounds@/sounds)
  foreach(track IN LISTS tracks)
    get_filename_component(name ${track} NAME)
    list(APPEND assets ${track}@/levels/${name})
  endforeach()
  set(fonts)
  foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
    if(NOT EXISTS ${fontdir}/${font})
      message(FATAL_ERROR "${fontdir}/${font} is missing: apt-get install fonts-dejavu-core")
    endif()
    list(APPEND assets ${fontdir}/${font}@${fontdir}/${font})
    list(APPEND fonts ${fontdir}/${font})
  endforeach()
  set(${assets_var} ${assets} PARENT_SCOPE)
  set(${files_var} ${images} ${sounds} ${tracks} ${fonts} PARENT_SCOPE)
endfunction()

# apex_web_page(TARGET PAGE <index.html> [ASSETS <src>@<dest>...] [ASSET_DEPENDS files...])
# Makes TARGET a page: TARGET.js + TARGET.wasm (+ TARGET.data with the assets,
# mounted at <dest> in the file system) beside a copy of the hand-written page.
# Emscripten's own HTML output is not used: this version's minifier fails on it.
function(apex_web_page target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PAGE" "ASSETS;ASSET_DEPENDS")
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE ${APEX_WEB_LINK_OPTIONS})
  foreach(asset IN LISTS arg_ASSETS)
    target_link_options(${target} PRIVATE "SHELL:--preload-file ${asset}")
  endforeach()
  if(arg_ASSET_DEPENDS)
    # Relink (and repack the assets) when one of them changes.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${arg_ASSET_DEPENDS})
  endif()
  get_target_property(out ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT out)
    set(out ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(arg_PAGE)
    configure_file(${arg_PAGE} ${out}/index.html COPYONLY)
  endif()
endfunction()
