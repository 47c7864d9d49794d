set(ORVELON_OFFLINE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/OfflineProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReportFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReportWriter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgressPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OfflineAnalysisDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReportWriterDialog.cpp)
