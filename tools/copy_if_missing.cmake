# Copies SOURCE to TARGET unless TARGET exists: a file the user may have
# changed since is never replaced by the build.
if(NOT EXISTS "${TARGET}")
  configure_file("${SOURCE}" "${TARGET}" COPYONLY)
endif()
