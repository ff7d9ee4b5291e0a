# The first-run tutorial through the game's command line: a bot run on a fresh data directory
# shows it once (the report's tutorial_shown), a second run on the same directory never.
# cmake -DGAME=build/korvane -DWORK=folder -P tutorial_cli_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/cli_script.cmake)
require_and_clear_work(GAME WORK)

foreach(round first second)
  execute_process(COMMAND ${GAME} --headless --bot --seed 7 --seconds 15 --data-dir ${WORK}/data
                          --report ${WORK}/${round}.json
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${round} run: exit ${rc}\n${out}\n${err}")
  endif()
  file(READ ${WORK}/${round}.json json)
  string(JSON shown_${round} GET "${json}" tutorial_shown)
  string(JSON runs_${round} GET "${json}" runs)
endforeach()
if(NOT shown_first EQUAL 1 OR NOT shown_second EQUAL 0)
  message(FATAL_ERROR "tutorial_shown: ${shown_first} on a fresh directory (1 expected), ${shown_second} on the "
                      "second run (0 expected)")
endif()
if(runs_first LESS 1 OR runs_second LESS 1)
  message(FATAL_ERROR "the bot played ${runs_first} and ${runs_second} runs: the tutorial held it up")
endif()
