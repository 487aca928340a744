# run(<command> <argument>...): runs a command for a check script and stops the
# check, showing the command and its output, when it fails. The output is left
# in run_output. CHECK names the calling script in the message.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${CHECK}: failed (${status}): ${command}\n${out}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()
