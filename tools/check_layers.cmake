# The include rules between the source folders, run by ctest (layer_includes):
#   cmake -DSRC=<repo>/src -P tools/check_layers.cmake
# Each folder may include its own headers and those of the folders below it:
#   platform → foundation → persistence → ui, services → subsystems → scene → app
# and, among the subsystems, level → snake → session. Only platform/ (and persistence/, for
# digests) may include SDL, Box2D, OpenAL, FluidSynth or OpenSSL. Every include that breaks a rule is
# named with its file and line, and the check fails.
if(NOT SRC)
  message(FATAL_ERROR "check_layers: pass -DSRC=<the src folder>")
endif()

# Rank of each folder; a file may include folders of lower or equal rank. The panels and the
# ad layer (ui, services) know no game rules, so the session builds on them; subsystems
# without an order between them (ui and services; shop and audio) share a rank.
set(rank_platform 0)
set(rank_foundation 1)
set(rank_persistence 2)
set(rank_ui 3)
set(rank_services 3)
set(rank_session 4)
set(rank_snake 5)
set(rank_level 6)
set(rank_shop 7)
set(rank_audio 7)
set(rank_scene 8)
set(rank_app 9)

set(broken 0)
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${file}")
  if(NOT DEFINED rank_${folder})
    message(SEND_ERROR "${file}: the folder '${folder}' has no place in the layers (tools/check_layers.cmake)")
    math(EXPR broken "${broken} + 1")
    continue()
  endif()
  file(STRINGS ${SRC}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^/\"]+)/")
      set(target "${CMAKE_MATCH_1}")
      if(DEFINED rank_${target})
        set(allowed FALSE)
        if(target STREQUAL folder OR rank_${target} LESS rank_${folder})
          set(allowed TRUE)
        endif()
        # Unordered subsystems of one rank do not include each other either.
        if(rank_${target} EQUAL rank_${folder} AND NOT target STREQUAL folder)
          set(allowed FALSE)
        endif()
        if(NOT allowed)
          message(SEND_ERROR "${file}: includes ${target}/, which builds on ${folder}/: ${line}")
          math(EXPR broken "${broken} + 1")
        endif()
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<(SDL|box2d|fluidsynth|openssl|AL/)")
      set(library "${CMAKE_MATCH_1}")
      if(NOT folder STREQUAL "platform" AND NOT (folder STREQUAL "persistence" AND library STREQUAL "openssl"))
        message(SEND_ERROR "${file}: game code includes a library header only platform/ may: ${line}")
        math(EXPR broken "${broken} + 1")
      endif()
    endif()
  endforeach()
endforeach()

if(broken GREATER 0)
  message(FATAL_ERROR "check_layers: ${broken} include(s) break the layers (docs/architecture.md)")
endif()
message(STATUS "check_layers: ${SRC}: every include points down")
