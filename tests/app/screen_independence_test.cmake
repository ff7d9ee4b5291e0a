# A run plays the same on every screen: the autoplayer's run recorded at 1080 x 1920 replays to
# its state hash at 540 x 960, 720 x 1280 and 1440 x 3200, headless and (with XVFB_RUN) in a
# window of each size; the same seed at another screen size plays the very same run. One short
# recording serves every check.
# cmake -DGAME=build/korvane -DWORK=folder [-DXVFB_RUN=xvfb-run] -P screen_independence_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/cli_script.cmake)
require_and_clear_work(GAME WORK)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN}: exit ${rc}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run(${GAME} --headless --bot --seed 11 --seconds 8 --size 1080x1920 --record ${WORK}/run.krec
    --report ${WORK}/recorded.json)
state_hash(${WORK}/recorded.json recorded)
file(READ ${WORK}/recorded.json json)
string(JSON score GET "${json}" score)
if(score LESS 1)
  message(FATAL_ERROR "the recorded run scored nothing: it shows too little of the game")
endif()

# The same input at another window size: the same run.
run(${GAME} --headless --bot --seed 11 --seconds 8 --size 720x1280 --report ${WORK}/other-size.json)
state_hash(${WORK}/other-size.json other)
if(NOT other STREQUAL recorded)
  message(FATAL_ERROR "the same seed at 720x1280 played another run: ${other}, at 1080x1920 ${recorded}")
endif()

foreach(size 540x960 720x1280 1440x3200)
  run(${GAME} --headless --replay ${WORK}/run.krec --size ${size} --report ${WORK}/headless-${size}.json)
  state_hash(${WORK}/headless-${size}.json replayed)
  if(NOT replayed STREQUAL recorded OR NOT out MATCHES "the replay matches the recorded run")
    message(FATAL_ERROR "headless at ${size}: replayed ${replayed}, recorded ${recorded}\n${out}")
  endif()
endforeach()

if(XVFB_RUN)
  file(MAKE_DIRECTORY ${WORK}/home)
  foreach(size 540x960 720x1280 1440x3200)
    # A display large enough for the tallest window; the screenshot proves the window's size.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home XDG_DATA_HOME=${WORK}/home/data
                            ASAN_OPTIONS=detect_leaks=0
                            ${XVFB_RUN} -a -s "-screen 0 1600x3300x24" ${GAME} --replay ${WORK}/run.krec --size ${size}
                            --speed 4 --screenshot ${WORK}/window-${size}.png --report ${WORK}/window-${size}.json
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR out MATCHES "no display available")
      message(FATAL_ERROR "the replay in a ${size} window: exit ${rc}\n${out}\n${err}")
    endif()
    file(READ ${WORK}/window-${size}.png header OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING ${header} 0 8 w)
    string(SUBSTRING ${header} 8 8 h)
    math(EXPR w "0x${w}")
    math(EXPR h "0x${h}")
    if(NOT "${w}x${h}" STREQUAL size)
      message(FATAL_ERROR "the window was ${w}x${h}, not ${size}")
    endif()
    state_hash(${WORK}/window-${size}.json replayed)
    if(NOT replayed STREQUAL recorded OR NOT out MATCHES "the replay matches the recorded run")
      message(FATAL_ERROR "in a ${size} window: replayed ${replayed}, recorded ${recorded}\n${out}")
    endif()
  endforeach()
endif()
