# Settings panel, its tabs and the editor's dialogs.
set(ORVELON_SETTINGS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/MessageDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetProtectButton.cpp
)
