# ASan + UBSan for every target, and for the fuzz build libFuzzer's coverage instrumentation on
# the project's own sources, so the fuzzer sees the branches of the code under test.
if(TERTULIX_FUZZ)
    set(TERTULIX_SANITIZE ON)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TERTULIX_FUZZ needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
    endif()
endif()

if(TERTULIX_SANITIZE)
    set(TERTULIX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # clang 14 checks the function type of calls through coroutine resume pointers and
        # reports every resumption of a coroutine frame.
        list(APPEND TERTULIX_SANITIZER_FLAGS -fno-sanitize=function)
    endif()
    add_compile_options(${TERTULIX_SANITIZER_FLAGS})
    add_link_options(${TERTULIX_SANITIZER_FLAGS})
    if(TERTULIX_FUZZ)
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()

    # ctest reads this before it runs a test: every test gets the same sanitizer settings.
    set(TERTULIX_SANITIZER_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/cmake/ubsan.supp)
    set(TERTULIX_LEAK_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/cmake/lsan.supp)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/sanitizer_env.cmake.in
        ${CMAKE_BINARY_DIR}/sanitizer_env.cmake @ONLY)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/sanitizer_env.cmake)
endif()
