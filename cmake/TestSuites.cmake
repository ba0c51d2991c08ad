# kk_add_test_suites(target LABELS label... [RUNNER cmd...] [SPLIT suite...])
# Registers one CTest test per GoogleTest suite of a test program, named
# <Suite>, running the program with --gtest_filter=<Suite>.*. One process per
# suite instead of one per test keeps start-up costs down as suites grow,
# while suites still run in parallel. A suite named under SPLIT is made of a
# few long tests (whole real levels) and is registered test by test, so that
# it does not hold up the end of the run. The suites are listed when CTest
# starts, so a new test needs no new configure run.
function(kk_add_test_suites target)
  cmake_parse_arguments(KS "" "" "LABELS;RUNNER;SPLIT" ${ARGN})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(runner_text "${KS_RUNNER}")
  file(GENERATE OUTPUT "${script}" CONTENT "
cmake_minimum_required(VERSION 3.25)
set(exe \"$<TARGET_FILE:${target}>\")
set(runner \"${runner_text}\")
set(split \"${KS_SPLIT}\")
if(NOT EXISTS \"\${exe}\")
  add_test(${target}.NOT_BUILT \"\${exe}\")
  return()
endif()
execute_process(COMMAND \${runner} \"\${exe}\" --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  add_test(${target}.LISTING_FAILED \${runner} \"\${exe}\" --gtest_list_tests)
  return()
endif()
string(REPLACE \"\\n\" \";\" lines \"\${listing}\")
set(suite \"\")
foreach(line IN LISTS lines)
  if(line MATCHES \"^([^ #][^ ]*)\\\\.\")
    set(suite \"\${CMAKE_MATCH_1}\")
    if(NOT suite IN_LIST split)
      add_test(\"\${suite}\" \${runner} \"\${exe}\" \"--gtest_filter=\${suite}.*\")
      set_tests_properties(\"\${suite}\" PROPERTIES LABELS \"${KS_LABELS}\" TIMEOUT 600)
    endif()
  elseif(suite IN_LIST split AND line MATCHES \"^  ([^ ]+)\")
    set(name \"\${suite}.\${CMAKE_MATCH_1}\")
    add_test(\"\${name}\" \${runner} \"\${exe}\" \"--gtest_filter=\${name}\")
    set_tests_properties(\"\${name}\" PROPERTIES LABELS \"${KS_LABELS}\" TIMEOUT 600)
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
