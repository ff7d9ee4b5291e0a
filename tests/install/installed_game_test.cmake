# Installs the build into a fresh prefix and runs the installed programs from another working
# folder: the game must find its data and font from its own executable, not from the build or
# source tree. cmake -DBUILD_DIR=... -DPREFIX=... -P installed_game_test.cmake
foreach(var BUILD_DIR PREFIX)
  if(NOT ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

foreach(file bin/korvane bin/korvane-save share/korvane/data/spawn.json share/korvane/fonts/DejaVuSans-Bold.ttf
             share/applications/korvane.desktop share/icons/hicolor/256x256/apps/korvane.png)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The profile goes to a folder of the prefix, never the player's own.
set(profile ${PREFIX}/profile)
file(MAKE_DIRECTORY ${profile})
execute_process(COMMAND ${PREFIX}/bin/korvane --headless --frames 60 --data-dir ${profile}
                        --screenshot ${PREFIX}/shot.png
                WORKING_DIRECTORY / RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game failed (${rc}):\n${out}${err}")
endif()
if(out MATCHES "texts cannot be drawn" OR err MATCHES "texts cannot be drawn")
  message(FATAL_ERROR "the installed game found no font:\n${out}${err}")
endif()
if(NOT EXISTS ${PREFIX}/shot.png)
  message(FATAL_ERROR "the installed game wrote no screenshot:\n${out}${err}")
endif()

execute_process(COMMAND ${PREFIX}/bin/korvane-save profile ${profile}
                WORKING_DIRECTORY / RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"money\"")
  message(FATAL_ERROR "the installed korvane-save did not read the run's profile (${rc}):\n${out}${err}")
endif()

file(REMOVE_RECURSE ${PREFIX})
