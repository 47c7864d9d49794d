# Offline-analysis benchmark: a generated WAV file measured by the offline analysis (true peak on
# and off), by ffmpeg's ebur128 filter and by libebur128 fed from JUCE's reader. Included from
# bench/CMakeLists.txt; built with -DORVELON_BUILD_BENCH=ON.

add_executable(orvelon_offline_bench
    ${CMAKE_CURRENT_LIST_DIR}/OfflineBenchmark.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BenchSignal.cpp)

target_include_directories(orvelon_offline_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(orvelon_offline_bench PRIVATE Orvelon PkgConfig::EBUR128)
orvelon_enable_warnings(orvelon_offline_bench)
