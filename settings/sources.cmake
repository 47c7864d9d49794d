# Settings panel, its tabs and the editor's dialogs.
set(ORVELON_SETTINGS_SOURCES)
file(GLOB ORVELON_SETTINGS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
