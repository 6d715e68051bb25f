# The site as an installable app that opens offline, included by web/CMakeLists.txt after the site's
# target: the manifest and its icons (drawn by the artwork tool into site/icons/), the service
# worker and the page's script that registers it, the site's settings (the pollen service at the
# page's own origin) and build-id.json, the digest of every other file of the site, which the
# service worker fetches at each visit to know whether what it keeps is still the site.
foreach(file manifest.webmanifest service-worker.js install.js)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${file} ${RESPIRELLO_SITE_DIR}/${file} COPYONLY)
endforeach()

# The site's settings: the shipped ones with an empty pollen address, which the page's requests
# resolve against its own origin (the service that serves the page answers them).
file(READ ${PROJECT_SOURCE_DIR}/config/settings.json respirello_settings)
string(REGEX REPLACE "\"url_servizio_pollini\": *\"[^\"]*\"" "\"url_servizio_pollini\": \"\""
       respirello_site_settings "${respirello_settings}")
if(respirello_site_settings STREQUAL respirello_settings)
    message(FATAL_ERROR "config/settings.json names no url_servizio_pollini to empty for the site")
endif()
set(RESPIRELLO_SITE_SETTINGS ${CMAKE_BINARY_DIR}/site-settings/settings.json)
file(CONFIGURE OUTPUT ${RESPIRELLO_SITE_SETTINGS} CONTENT "${respirello_site_settings}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/config/settings.json)

# Made after everything else of the site, at every build; rewritten only when a file changed, so
# its entity tag (and a returning visitor's check) stays the same until then.
add_custom_target(site_build_id ALL
    COMMAND ${CMAKE_COMMAND} -DSITE=${RESPIRELLO_SITE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/build_id.cmake
    COMMENT "The site's build id"
    VERBATIM)
add_dependencies(site_build_id respirello_site artwork)
