# Editor shell, look-and-feels and the shared controls.
set(ORVELON_EDITOR_SOURCES)
file(GLOB ORVELON_EDITOR_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
