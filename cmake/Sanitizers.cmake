# Checked builds, each in a build folder of its own.
#
# SORVANE_SANITIZE: everything is built with AddressSanitizer (with its leak
# checker) and UndefinedBehaviorSanitizer; any report ends the program with
# a failure, so that a test that meets one fails.
# SORVANE_FUZZ (clang only): the code is also instrumented for libFuzzer and
# the fuzz targets of tests/fuzz are built.
option(SORVANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(SORVANE_FUZZ "Build the libFuzzer targets of tests/fuzz (clang, implies SORVANE_SANITIZE)" OFF)

if(SORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SORVANE_FUZZ needs clang (libFuzzer): configure with CXX=clang++-14")
  endif()
  set(SORVANE_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(SORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
