# Settings panel, its tabs and the editor's dialogs.
set(ORVELON_SETTINGS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ColourRectangle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ColoursTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MiscTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetProtectButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SurroundTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SyncTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewTabHelpTexts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewTabLayout.cpp
)
