# Copies SOURCE to TARGET unless TARGET exists: the user's own settings survive a rebuild.
if(NOT EXISTS "${TARGET}")
  configure_file("${SOURCE}" "${TARGET}" COPYONLY)
endif()
