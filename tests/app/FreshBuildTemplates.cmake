# Configures a fresh build folder, builds the program's target alone (as
# scripts/run does) and checks that the shipped report templates lie beside
# the program: every template document of data/reports has its .srt file in
# bin/ReportTemplates, and so has each per-period variant.
#
#   cmake -DSOURCE_DIR=<source> -DBUILD_DIR=<fresh folder> -DGENERATOR=<gen>
#         -DBUILD_TYPE=<type> -DSANITIZE=<ON|OFF> [-DUNITY=<ON|OFF>] -DTARGET=<target>
#         -P FreshBuildTemplates.cmake
#
# UNITY follows the build that runs the test, so that the compiler cache it
# filled serves the fresh folder's compiles too.
#
# TARGET is the program's target, or the build step that stands for its
# dependencies (see tests/app/CMakeLists.txt).
foreach(arg SOURCE_DIR BUILD_DIR GENERATOR BUILD_TYPE SANITIZE TARGET)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "FreshBuildTemplates: ${arg} is required")
  endif()
endforeach()

if(NOT UNITY)
  set(UNITY OFF)
endif()

file(REMOVE_RECURSE "${BUILD_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BUILD_DIR}" -G "${GENERATOR}"
    "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" "-DQM_SANITIZE=${SANITIZE}" "-DQM_UNITY=${UNITY}" -DQM_BUILD_TESTS=OFF
  RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the fresh build folder failed")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target "${TARGET}" -j 3
  RESULT_VARIABLE built OUTPUT_VARIABLE build_log ERROR_VARIABLE build_log)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building ${TARGET} failed:\n${build_log}")
endif()

set(folder "${BUILD_DIR}/bin/ReportTemplates")
file(GLOB_RECURSE documents RELATIVE "${SOURCE_DIR}/data/reports" "${SOURCE_DIR}/data/reports/*.xml")
list(LENGTH documents expected)
if(expected EQUAL 0)
  message(FATAL_ERROR "no template documents found in ${SOURCE_DIR}/data/reports")
endif()
set(missing "")
foreach(document IN LISTS documents)
  get_filename_component(name "${document}" NAME_WLE)
  if(NOT EXISTS "${folder}/${name}.srt")
    list(APPEND missing "${name}.srt")
  endif()
endforeach()
# The per-period variants of a form that changes by period.
file(GLOB variant_sources RELATIVE "${SOURCE_DIR}/data/reports" "${SOURCE_DIR}/data/reports/*/*.xml.in")
foreach(source IN LISTS variant_sources)
  get_filename_component(file "${source}" NAME)
  string(REGEX REPLACE "\\.xml\\.in$" "" name "${file}")
  foreach(required "${name}.srt" "${name}/${name}_1.srt")
    if(NOT EXISTS "${folder}/${required}")
      list(APPEND missing "${required}")
    endif()
  endforeach()
endforeach()
if(missing)
  message(FATAL_ERROR "building ${TARGET} left these templates missing beside the program in ${folder}: ${missing}")
endif()
message(STATUS "${expected} templates and the period variants lie beside the program")
# The folder is large; the check is done.
if(NOT UNITY)
  set(UNITY OFF)
endif()

file(REMOVE_RECURSE "${BUILD_DIR}")
