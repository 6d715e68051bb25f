# What the web build does differently, included by the top CMakeLists.txt under Emscripten's
# toolchain alone (emcmake; scripts/web.sh): the libraries come from the cache scripts/web-deps.sh
# fills (CMAKE_PREFIX_PATH and CMAKE_FIND_ROOT_PATH name its folders), nlohmann-json's headers from
# the machine's package, and no unit tests are built: the scenarios run the web build whole
# (tests/scenario, CTest label web.scenario, from the desktop build).
set(RESPIRELLO_TESTS OFF CACHE BOOL "Build the tests" FORCE)

# Emscripten's find roots hold only the web libraries: nlohmann-json's headers alone are taken from
# the system, through a folder of their own (all of /usr/include would bring the desktop's SDL and
# SQLite headers in).
set(respirello_web_include ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${respirello_web_include})
if(NOT EXISTS ${respirello_web_include}/nlohmann)
    file(CREATE_LINK /usr/include/nlohmann ${respirello_web_include}/nlohmann SYMBOLIC)
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${respirello_web_include})

# Every program of the web build grows its memory as it needs.
add_link_options(-sALLOW_MEMORY_GROWTH=1)

# The web libraries are static archives: their targets under the desktop's names.
macro(respirello_web_targets)
    if(NOT TARGET SDL2::SDL2)
        add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
    endif()
    if(NOT TARGET SDL2_mixer::SDL2_mixer)
        add_library(SDL2_mixer::SDL2_mixer ALIAS SDL2_mixer::SDL2_mixer-static)
    endif()
endmacro()
