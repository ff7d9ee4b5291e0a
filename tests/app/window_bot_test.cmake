# The autoplayer in a window, as an attract mode, under a virtual display: within a few seconds
# it starts a run and scores, on a temporary data directory rather than the player's profile.
# cmake -DXVFB_RUN=xvfb-run -DGAME=build/korvane -DWORK=folder -P window_bot_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/cli_script.cmake)
require_and_clear_work(XVFB_RUN GAME WORK)
file(MAKE_DIRECTORY ${WORK}/home)
# A home of its own: were the profile's folder used, it would appear under it. In the sanitizer
# build the display's system libraries (D-Bus, X11) leave allocations at exit that are not the
# game's: leak checks stay with the headless tests, which cover the game's own code.
execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home XDG_DATA_HOME=${WORK}/home/data
                        ASAN_OPTIONS=detect_leaks=0
                        ${XVFB_RUN} -a ${GAME} --bot --seconds 4 --report ${WORK}/window.json
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "korvane --bot in a window: exit ${rc}\n${out}\n${err}")
endif()
if(out MATCHES "no display available")
  message(FATAL_ERROR "the virtual display was not used: ${out}")
endif()
file(READ ${WORK}/window.json json)
string(JSON runs GET "${json}" runs)
string(JSON score GET "${json}" score)
if(runs LESS 1 OR score LESS 1)
  message(FATAL_ERROR "the autoplayer did not play in the window: ${runs} runs, score ${score}")
endif()
file(GLOB_RECURSE profile ${WORK}/home/*)
if(profile)
  message(FATAL_ERROR "the attract mode wrote into the player's folder: ${profile}")
endif()
