set(ORVELON_PROCESSOR_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AutomaticChannelWeights.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PendingParameterNotifications.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TessaroAudioProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TessaroAudioProcessorAudio.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TessaroAudioProcessorMeasurement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TessaroAudioProcessorParameters.cpp)
