# Shared settings for Varnelo's own targets: strict warnings for our code,
# sanitizers for the test build, one helper each for libraries and tests.

add_compile_definitions(ZX_USE_UTF8)

if(VARNELO_FUZZ)
  # Coverage for libFuzzer on all our code; the fuzzer's main is linked
  # into the targets alone.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(VARNELO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings are errors only where we develop (VARNELO_WERROR): a user's build
# must not fail because a newer compiler grew a warning.
function(varnelo_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(VARNELO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# varnelo_library(<name> SOURCES ... [PUBLIC_LIBS ...])
function(varnelo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS})
  varnelo_strict(${name})
endfunction()

# varnelo_test(<name> SOURCES ... LIBS ... [LABELS ...])
# One QtTest executable registered with CTest. Tests find the shared fixtures
# through VARNELO_FIXTURES_DIR and run headless.
function(varnelo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} varnelo_test_support Qt6::Test)
  target_compile_definitions(${name} PRIVATE
    VARNELO_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/../shared/fixtures")
  varnelo_strict(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABELS}"
    TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
