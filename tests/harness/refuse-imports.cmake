# prof_freq_refuse_imports(<target>): after each link of <target>, and before
# anything can run it, check-imports.cmake refuses and deletes the program if
# it imports __profile_frequency from a shared object. Called before
# gtest_discover_tests, whose discovery runs the program.
function(prof_freq_refuse_imports target)
  add_custom_command(
    TARGET ${target}
    POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF} -DPROGRAM=$<TARGET_FILE:${target}> -P
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check-imports.cmake
    VERBATIM)
endfunction()
