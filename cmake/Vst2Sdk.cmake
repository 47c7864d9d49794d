# JUCE's VST2 client wants the classic SDK layout. We hand it a small generated folder whose
# two headers include the GPL FST headers (Debian package fst-dev), with the interface's real
# speaker-arrangement numbers where FST has only placeholders (see cmake/vst2/aeffect.h).

find_path(ORVELON_FST_INCLUDE_DIR pluginterfaces/fst/aeffectx.h REQUIRED)

set(ORVELON_VST2_SDK_DIR "${CMAKE_BINARY_DIR}/vst2sdk")

foreach(header aeffect.h aeffectx.h)
    configure_file("${CMAKE_CURRENT_LIST_DIR}/vst2/${header}"
        "${ORVELON_VST2_SDK_DIR}/pluginterfaces/vst2.x/${header}" COPYONLY)
endforeach()

juce_set_vst2_sdk_path("${ORVELON_VST2_SDK_DIR}")
