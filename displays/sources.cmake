# Meter displays: bars, numbers, grids, scale captions, time graphs and the history table.
set(ORVELON_DISPLAYS_SOURCES)
file(GLOB ORVELON_DISPLAYS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
