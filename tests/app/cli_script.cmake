# What the command-line test scripts share: the variables they are given must be set, and WORK
# starts empty. include() it, then call require_and_clear_work(VAR ...). state_hash(REPORT VAR)
# reads a run report's state hash.
macro(require_and_clear_work)
  foreach(var ${ARGN})
    if(NOT ${var})
      message(FATAL_ERROR "${var} is not set")
    endif()
  endforeach()
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK})
endmacro()

function(state_hash report result)
  file(READ ${report} json)
  string(JSON hash GET "${json}" state_hash)
  set(${result} ${hash} PARENT_SCOPE)
endfunction()
