# vellmark_add_test(<name> SOURCES ... LIBS ...)
#
# A GoogleTest executable run by CTest. It links the shared test support:
# a main that starts JUCE's message manager (no display needed) and the
# allocation counter for real-time checks.
function(vellmark_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vellmark_test_support GTest::gtest)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()

# vellmark_add_benchmark(<name> SOURCES ... LIBS ...)
#
# A Google Benchmark executable. CTest runs it once as a quick smoke pass;
# run it by hand for the figures.
function(vellmark_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vellmark_bench_support benchmark::benchmark)
    add_test(NAME ${name}_smoke COMMAND ${name} --benchmark_min_time=0.002)
    set_tests_properties(${name}_smoke PROPERTIES TIMEOUT 600 LABELS bench)
endfunction()

# vellmark_golden_references(<test>)
#
# Gives a test executable the golden-image check (ui/tests/Golden.h) and the
# folder of its reference pictures: tests/golden beside the calling
# CMakeLists.txt. tools/update-golden paints the references anew.
function(vellmark_golden_references name)
    target_link_libraries(${name} PRIVATE vellui_golden)
    target_compile_definitions(${name} PRIVATE VELLMARK_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/golden")
endfunction()
