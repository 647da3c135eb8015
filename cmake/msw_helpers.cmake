# msw_add_library(name SOURCES ... [DEPS ...]): a static library rooted at the source tree,
# so includes read "colour/sampling.h" everywhere.
function(msw_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# msw_add_test(name SOURCES ... [DEPS ...]): one GoogleTest executable, run as one CTest test
# (under Wine each process costs seconds, so cases are not split into separate runs).
function(msw_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
endfunction()
