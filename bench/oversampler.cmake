# Oversampler benchmark: our polyphase IIR oversampler beside JUCE's FIR one at 4x. Included from
# bench/CMakeLists.txt; built with -DORVELON_BUILD_BENCH=ON.

add_executable(orvelon_oversampler_bench
    ${CMAKE_CURRENT_LIST_DIR}/OversamplerBench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BenchSignal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BenchTiming.cpp)

target_include_directories(orvelon_oversampler_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(orvelon_oversampler_bench PRIVATE Orvelon)
orvelon_enable_warnings(orvelon_oversampler_bench)
