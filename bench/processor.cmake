# Processor benchmark: one processor instance's processBlock beside the engine alone, on the same
# audio. Included from bench/CMakeLists.txt; built with -DORVELON_BUILD_BENCH=ON.

add_executable(orvelon_processor_bench
    ${CMAKE_CURRENT_LIST_DIR}/ProcessorBenchmark.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BenchSignal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BenchTiming.cpp)

target_include_directories(orvelon_processor_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(orvelon_processor_bench PRIVATE Orvelon)
orvelon_enable_warnings(orvelon_processor_bench)
