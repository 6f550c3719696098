# Run as a build step (cmake -DROOT=<source folder> -DSTAMP=<file> -P CheckSealed.cmake):
# fails when a file of the game includes an SDL, Box2D or libcurl header, or
# one of the platform's own backend headers. Those libraries are linked
# privately to the platform, but Box2D's and libcurl's headers sit in the
# compiler's default folders, so the include lines themselves are checked.
set(game_folders shell race levels screens online app)
set(forbidden "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL[^>\"]*|box2d/[^>\"]*|curl/[^>\"]*|platform/(PhysicsBox2D|Render|AlertView|Fonts)\\.h)[>\"]")
set(found "")
foreach(folder ${game_folders})
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(f ${files})
    file(STRINGS "${f}" lines REGEX "${forbidden}")
    foreach(line ${lines})
      file(RELATIVE_PATH rel "${ROOT}" "${f}")
      string(STRIP "${line}" line)
      string(APPEND found "\n  ${rel}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "SDL, Box2D and libcurl belong to platform/; the game uses the platform's own interface:${found}")
endif()
file(TOUCH "${STAMP}")
