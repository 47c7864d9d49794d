set(ORVELON_STANDALONE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/WavRecorder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PolyphaseIirDesigner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HalfbandStages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PolyphaseOversampler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SiteRequest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateCheck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateNotificator.cpp)
