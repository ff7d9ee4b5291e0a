# What the command-line test scripts share: the variables they are given must be set, and WORK
# starts empty. include() it, then call require_and_clear_work(VAR ...). run(RC ARGS...) runs
# the game (GAME) with ARGS, fails the script unless it exits RC, and leaves its output in `out`
# and `err`; state_hash(REPORT VAR) reads a run report's state hash.
macro(require_and_clear_work)
  foreach(var ${ARGN})
    if(NOT ${var})
      message(FATAL_ERROR "${var} is not set")
    endif()
  endforeach()
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK})
endmacro()

function(run expected_rc)
  execute_process(COMMAND ${GAME} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "korvane ${ARGN}: exit ${rc}, expected ${expected_rc}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(state_hash report result)
  file(READ ${report} json)
  string(JSON hash GET "${json}" state_hash)
  set(${result} ${hash} PARENT_SCOPE)
endfunction()
