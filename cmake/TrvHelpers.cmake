# Warnings are errors in our own code; third-party headers come in as system headers.
function(trv_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-error=deprecated-declarations)
endfunction()

# QtTest stops a test function after five minutes of its own; the test's TIMEOUT is the
# one bound that counts.
set(TRV_QTEST_FUNCTION_TIMEOUT "QTEST_FUNCTION_TIMEOUT=3600000")

# trv_add_qtest(NAME <name> SOURCES <files...> LIBS <targets...>)
# One QtTest executable registered with CTest, run offscreen.
function(trv_add_qtest)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE TRVTestSupport Qt5::Test ${T_LIBS})
    trv_warnings(${T_NAME})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    # A bound for a hung test, not a pace: on a machine busy with other builds and tests a
    # program can get a fifth of a core for minutes.
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 900)
    endif()
    # Under ThreadSanitizer a program runs several times slower.
    if(TRV_TSAN)
        math(EXPR T_TIMEOUT "${T_TIMEOUT} * 4")
    endif()
    set_tests_properties(${T_NAME} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TRV_TEST_CA_DIR=${TRV_TEST_CA_DIR};${TRV_QTEST_FUNCTION_TIMEOUT}")
endfunction()

# trv_include_in_test_files(<directory> <file>)
# Makes the CTestTestfile.cmake of <directory> and of every folder below it include <file>,
# so that what <file> sets holds for each test ctest runs, wherever ctest starts.
function(trv_include_in_test_files directory file)
    set_property(DIRECTORY ${directory} APPEND PROPERTY TEST_INCLUDE_FILES ${file})
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        trv_include_in_test_files(${subdirectory} ${file})
    endforeach()
endfunction()
