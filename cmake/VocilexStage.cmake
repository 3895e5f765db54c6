# The build stages a self-contained program folder: the three programs, the data folders
# and the resources they read, laid out exactly as an installed copy.
set(VOCILEX_STAGE_DIR ${CMAKE_BINARY_DIR}/stage CACHE INTERNAL "staged program folder")
file(MAKE_DIRECTORY
  ${VOCILEX_STAGE_DIR}
  ${VOCILEX_STAGE_DIR}/Effects
  ${VOCILEX_STAGE_DIR}/Filters
  ${VOCILEX_STAGE_DIR}/Equalizers
  ${VOCILEX_STAGE_DIR}/backsounds
  ${VOCILEX_STAGE_DIR}/emoticsounds
  ${VOCILEX_STAGE_DIR}/pictures
  ${VOCILEX_STAGE_DIR}/skins
  ${VOCILEX_STAGE_DIR}/help)

# The product alone: the programs, the plug-ins and the command-line host, without the tests,
# benchmarks and developer tools (the run command builds just this target).
add_custom_target(vocilex_product)

# vocilex_add_program(<target> SOURCES ... [LIBS ...])
# A program of the product, written into the program folder.
function(vocilex_add_program target)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${P_SOURCES})
  target_link_libraries(${target} PRIVATE ${P_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VOCILEX_STAGE_DIR})
  add_dependencies(vocilex_product ${target})
endfunction()

# vocilex_add_plugin_module(<target> OUTPUT_DIRECTORY <dir> SOURCES ... [LIBS ...])
# A VST 2 plug-in: a shared object with hidden symbols but for its entry points, named
# exactly <target>.so, written into <dir>.
function(vocilex_add_plugin_module target)
  cmake_parse_arguments(P "" "OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${P_SOURCES})
  target_link_libraries(${target} PRIVATE ${P_LIBS})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIRECTORY})
  # The sanitizer runtimes leave their symbols to the executable, so only check without them.
  if(NOT VOCILEX_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# vocilex_add_plugin(<target> FOLDER <Effects|Filters|Equalizers> SOURCES ... [LIBS ...])
# A product plug-in, written into the program folder's plug-in folder.
function(vocilex_add_plugin target)
  cmake_parse_arguments(P "" "FOLDER" "SOURCES;LIBS" ${ARGN})
  if(NOT P_FOLDER)
    set(P_FOLDER Effects)
  endif()
  vocilex_add_plugin_module(${target} OUTPUT_DIRECTORY ${VOCILEX_STAGE_DIR}/${P_FOLDER}
    SOURCES ${P_SOURCES} LIBS ${P_LIBS})
  add_dependencies(vocilex_product ${target})
endfunction()
