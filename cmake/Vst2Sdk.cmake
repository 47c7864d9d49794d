# JUCE's VST2 client wants the classic SDK layout. We hand it a small generated folder whose
# two headers include the GPL FST headers (Debian package fst-dev) instead.

find_path(ORVELON_FST_INCLUDE_DIR pluginterfaces/fst/aeffectx.h REQUIRED)

set(ORVELON_VST2_SDK_DIR "${CMAKE_BINARY_DIR}/vst2sdk")

foreach(header aeffect.h aeffectx.h)
    file(CONFIGURE OUTPUT "${ORVELON_VST2_SDK_DIR}/pluginterfaces/vst2.x/${header}"
        CONTENT "#pragma once\n#include <pluginterfaces/fst/${header}>\n")
endforeach()

juce_set_vst2_sdk_path("${ORVELON_VST2_SDK_DIR}")
