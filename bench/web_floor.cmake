# The floor of the browser benchmark (bench/web_browser_bench.py): a bare SDL page drawing one frame
# into its canvas, in floor-site/ beside the site.
set(RESPIRELLO_FLOOR_SITE_DIR ${CMAKE_BINARY_DIR}/floor-site)
add_executable(bench_floor_page ${PROJECT_SOURCE_DIR}/bench/floor_page.c)
target_link_libraries(bench_floor_page PRIVATE SDL2::SDL2)
target_link_options(bench_floor_page PRIVATE -sENVIRONMENT=web -sEXIT_RUNTIME=0)
set_target_properties(bench_floor_page PROPERTIES OUTPUT_NAME floor_page
    RUNTIME_OUTPUT_DIRECTORY ${RESPIRELLO_FLOOR_SITE_DIR})
configure_file(${PROJECT_SOURCE_DIR}/bench/floor_page.html ${RESPIRELLO_FLOOR_SITE_DIR}/index.html
    COPYONLY)
