set(ORVELON_ENGINE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/SecondOrderIIRFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoudnessMeasurement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TruePeakMeter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoudnessHistoryData.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoudnessHistoryReaders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoudnessHistoryDataSortOrder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextFormatting.cpp)
