# Settings panel, its tabs and the editor's dialogs.
set(ORVELON_SETTINGS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AboutTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CantSaveDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ColourRectangle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ColoursTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeletePresetDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorVisibility.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FloatingToolWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MessageDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MiscTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetProtectButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PresetSection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SavePresetDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsContent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SettingsTabs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SurroundTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SyncTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewTab.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewTabHelpTexts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewTabLayout.cpp
)

# The About tab links the maker's name to this address; without one the name shows as plain text.
set(ORVELON_MAKER_URL "" CACHE STRING "Web address behind the About tab's maker link (empty: no link)")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/AboutTab.cpp PROPERTIES
    COMPILE_DEFINITIONS "ORVELON_MAKER_URL=\"${ORVELON_MAKER_URL}\"")
