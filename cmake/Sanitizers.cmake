# Warnings for our own code, and the sanitizer switches for the whole build.

set(ORVELON_WARNING_FLAGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wno-unused-parameter)

# Warnings for a whole target of ours (tests, benchmark).
function(orvelon_enable_warnings target)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${ORVELON_WARNING_FLAGS}>)
endfunction()

# Warnings for our own sources inside a target that also compiles JUCE's modules.
function(orvelon_enable_source_warnings)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${ORVELON_WARNING_FLAGS}")
endfunction()

if(ORVELON_WITH_ASAN AND ORVELON_WITH_TSAN)
    message(FATAL_ERROR "ASan and TSan cannot be combined; pick one")
endif()

if(ORVELON_WITH_ASAN)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

if(ORVELON_WITH_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
