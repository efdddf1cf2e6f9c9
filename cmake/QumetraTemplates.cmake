# qm_pack_report_templates(<target> OUTPUT_DIR <dir> [BASE_DIR <dir>] TEMPLATES <xml>...)
#
# Packs each template document into a report template file <name>.srt in
# OUTPUT_DIR with the tool srt_pack, as part of the target <target> (built
# by default). With BASE_DIR, a template keeps its path relative to that
# folder, so the per-period variants "X/X_1.xml" land as "X/X_1.srt". The
# tool runs in a program folder of its own in the build, so the templates
# are enciphered under the key the program ships with.
function(qm_pack_report_templates target)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR;BASE_DIR" "TEMPLATES" ${ARGN})
  if(NOT ARG_OUTPUT_DIR OR NOT ARG_TEMPLATES)
    message(FATAL_ERROR "qm_pack_report_templates: OUTPUT_DIR and TEMPLATES are required")
  endif()
  set(home "${CMAKE_BINARY_DIR}/tools/srt_pack_home")
  set(outputs)
  foreach(xml IN LISTS ARG_TEMPLATES)
    get_filename_component(name "${xml}" NAME_WLE)
    set(relative "${name}.srt")
    if(ARG_BASE_DIR)
      file(RELATIVE_PATH relative_xml "${ARG_BASE_DIR}" "${xml}")
      get_filename_component(folder "${relative_xml}" DIRECTORY)
      if(folder)
        set(relative "${folder}/${name}.srt")
      endif()
    endif()
    set(srt "${ARG_OUTPUT_DIR}/${relative}")
    get_filename_component(srt_dir "${srt}" DIRECTORY)
    add_custom_command(
      OUTPUT "${srt}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${srt_dir}" "${home}"
      COMMAND "${CMAKE_COMMAND}" -E env "QUMETRA_HOME=${home}" $<TARGET_FILE:srt_pack> pack "${xml}" "${srt}"
      DEPENDS srt_pack "${xml}"
      COMMENT "Packing the report template ${relative}"
      VERBATIM)
    list(APPEND outputs "${srt}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

# qm_install_report_templates(<target> FROM <packed dir> TO <dir> TEMPLATES <xml>...)
#
# Copies the packed template of each document from FROM into TO, as part of
# the target <target> (built by default), unless TO already has a file of
# that name: templates a user changed or imported are never overwritten.
function(qm_install_report_templates target)
  cmake_parse_arguments(ARG "" "FROM;TO" "TEMPLATES" ${ARGN})
  set(commands COMMAND "${CMAKE_COMMAND}" -E make_directory "${ARG_TO}")
  foreach(xml IN LISTS ARG_TEMPLATES)
    get_filename_component(name "${xml}" NAME_WLE)
    list(APPEND commands COMMAND "${CMAKE_COMMAND}" "-DSOURCE=${ARG_FROM}/${name}.srt"
      "-DTARGET=${ARG_TO}/${name}.srt" -P "${PROJECT_SOURCE_DIR}/tools/copy_if_missing.cmake")
  endforeach()
  add_custom_target(${target} ALL ${commands}
    COMMENT "Placing the report templates a program folder lacks beside the program" VERBATIM)
endfunction()
