# Standalone program: the holder, the main window, the application and the command line, and the
# parts kept ready beside them (WAV recorder, polyphase IIR oversampler, update banner). The
# program's entry point (Main.cpp) and its processor factory (CreatePluginFilter.cpp) belong to
# the program target, not to the shared library.
set(ORVELON_STANDALONE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/CrashHandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrvelonStandaloneApplication.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneCommandLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandaloneFilterWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandalonePluginHolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WavRecorder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PolyphaseIirDesigner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HalfbandStages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PolyphaseOversampler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SiteRequest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateCheck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UpdateNotificator.cpp
)
