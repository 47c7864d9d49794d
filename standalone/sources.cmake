# Standalone program: the holder, the main window, the application and the command line. The
# program's entry point (Main.cpp) and its processor factory (CreatePluginFilter.cpp) belong to
# the program target, not to the shared library.
set(ORVELON_STANDALONE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CrashHandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvelonStandaloneApplication.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneCommandLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneFilterWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandalonePluginHolder.cpp
)
