# Turns data files into a C++ source of byte arrays, at build time, so the
# program never reads them from disk.
#   quillery_embed_files(OUTPUT out.cpp NAMESPACE ns FILES a.dtd SYMBOLS A ...)
function(quillery_embed_files)
  cmake_parse_arguments(E "" "OUTPUT;NAMESPACE" "FILES;SYMBOLS" ${ARGN})
  add_custom_command(
    OUTPUT ${E_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${E_OUTPUT} -DNAMESPACE=${E_NAMESPACE}
            "-DFILES=${E_FILES}" "-DSYMBOLS=${E_SYMBOLS}"
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFilesScript.cmake
    DEPENDS ${E_FILES} ${PROJECT_SOURCE_DIR}/cmake/EmbedFilesScript.cmake
    COMMENT "Embedding ${E_SYMBOLS}"
    VERBATIM)
endfunction()
