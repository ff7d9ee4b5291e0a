# What the command-line test scripts share: the variables they are given must be set, and WORK
# starts empty. include() it, then call require_and_clear_work(VAR ...).
macro(require_and_clear_work)
  foreach(var ${ARGN})
    if(NOT ${var})
      message(FATAL_ERROR "${var} is not set")
    endif()
  endforeach()
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK})
endmacro()
