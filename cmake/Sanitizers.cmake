# ASan + UBSan for every target.

if(TERTULIX_SANITIZE)
    set(TERTULIX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # clang 14 checks the function type of calls through coroutine resume pointers and
        # reports every resumption of a coroutine frame.
        list(APPEND TERTULIX_SANITIZER_FLAGS -fno-sanitize=function)
    endif()
    add_compile_options(${TERTULIX_SANITIZER_FLAGS})
    add_link_options(${TERTULIX_SANITIZER_FLAGS})

    # ctest reads this before it runs a test: every test gets the same sanitizer settings.
    set(TERTULIX_SANITIZER_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/cmake/ubsan.supp)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/sanitizer_env.cmake.in
        ${CMAKE_BINARY_DIR}/sanitizer_env.cmake @ONLY)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/sanitizer_env.cmake)
endif()
