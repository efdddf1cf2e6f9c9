# The packed file of a template document: <name>.srt, below the folder the
# document has relative to base_dir when base_dir is given.
function(_qm_packed_template_path xml base_dir out_var)
  get_filename_component(name "${xml}" NAME_WLE)
  set(relative "${name}.srt")
  if(base_dir)
    file(RELATIVE_PATH relative_xml "${base_dir}" "${xml}")
    get_filename_component(folder "${relative_xml}" DIRECTORY)
    if(folder)
      set(relative "${folder}/${name}.srt")
    endif()
  endif()
  set(${out_var} "${relative}" PARENT_SCOPE)
endfunction()

# qm_pack_report_templates(<target> OUTPUT_DIR <dir> [BASE_DIR <dir>] TEMPLATES <xml>...)
#
# Packs each template document into a report template file <name>.srt in
# OUTPUT_DIR with the tool srt_pack, as part of the target <target> (built
# by default). With BASE_DIR, a template keeps its path relative to that
# folder, so the per-period variants "X/X_1.xml" land as "X/X_1.srt". The
# tool runs in a program folder of its own in the build, so the templates
# are enciphered under the program's own template key (never the tender
# key setting of a program folder).
function(qm_pack_report_templates target)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR;BASE_DIR" "TEMPLATES" ${ARGN})
  if(NOT ARG_OUTPUT_DIR OR NOT ARG_TEMPLATES)
    message(FATAL_ERROR "qm_pack_report_templates: OUTPUT_DIR and TEMPLATES are required")
  endif()
  set(home "${CMAKE_BINARY_DIR}/tools/srt_pack_home")
  set(outputs)
  foreach(xml IN LISTS ARG_TEMPLATES)
    _qm_packed_template_path("${xml}" "${ARG_BASE_DIR}" relative)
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

# qm_install_report_templates(<target> FROM <packed dir> TO <dir> [BASE_DIR <dir>]
#                             TEMPLATES <xml>...)
#
# Copies the packed template of each document from FROM into TO, as part of
# the target <target> (built by default), unless TO already has a file of
# that name: templates a user changed or imported are never overwritten.
# With BASE_DIR, a template keeps its path relative to that folder, as
# qm_pack_report_templates packed it.
function(qm_install_report_templates target)
  cmake_parse_arguments(ARG "" "FROM;TO;BASE_DIR" "TEMPLATES" ${ARGN})
  set(commands COMMAND "${CMAKE_COMMAND}" -E make_directory "${ARG_TO}")
  foreach(xml IN LISTS ARG_TEMPLATES)
    _qm_packed_template_path("${xml}" "${ARG_BASE_DIR}" relative)
    list(APPEND commands COMMAND "${CMAKE_COMMAND}" "-DSOURCE=${ARG_FROM}/${relative}"
      "-DTARGET=${ARG_TO}/${relative}" -P "${PROJECT_SOURCE_DIR}/tools/copy_if_missing.cmake")
  endforeach()
  add_custom_target(${target} ALL ${commands}
    COMMENT "Placing the report templates a program folder lacks beside the program" VERBATIM)
endfunction()

# qm_expand_period_variants(<out var> SOURCE <X.xml.in> OUTPUT_DIR <dir>
#                           PERIODS <n> SHOWN <k> FIRST_FIELD_ID <id>)
#
# A template whose form changes by period ("多表筛选") is kept as one
# document with placeholders; this writes its documents at configure time:
# <dir>/X/X_<p>.xml for each period p from 1 to PERIODS, and <dir>/X.xml,
# the listed file, whose header the template list reads. The variant of
# period p shows the SHOWN latest periods up to p (periods 1 to SHOWN while
# p is below SHOWN). Placeholders: @PERIOD_FIELDS@ becomes the field pairs
# Quantity<i>/TotalPrice<i> of periods 1 to the last shown one, numbered from
# FIRST_FIELD_ID; @PERIOD_<j>@, @QUANTITY_ID_<j>@ and @AMOUNT_ID_<j>@ the
# number and the two field IDs of the j-th shown period. <out var> receives
# the listed file and then the variants.
function(qm_expand_period_variants out_var)
  cmake_parse_arguments(ARG "" "SOURCE;OUTPUT_DIR;PERIODS;SHOWN;FIRST_FIELD_ID" "" ${ARGN})
  get_filename_component(name "${ARG_SOURCE}" NAME)
  string(REGEX REPLACE "\\.xml\\.in$" "" name "${name}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ARG_SOURCE}")
  set(outputs "${ARG_OUTPUT_DIR}/${name}.xml")
  _qm_write_period_variant("${ARG_SHOWN}" "${outputs}")
  foreach(period RANGE 1 ${ARG_PERIODS})
    set(variant "${ARG_OUTPUT_DIR}/${name}/${name}_${period}.xml")
    _qm_write_period_variant("${period}" "${variant}")
    list(APPEND outputs "${variant}")
  endforeach()
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()

# The document of one period, in the scope of qm_expand_period_variants.
macro(_qm_write_period_variant period output)
  set(_last ${period})
  if(_last LESS ARG_SHOWN)
    set(_last ${ARG_SHOWN})
  endif()
  set(PERIOD_FIELDS "")
  foreach(_p RANGE 1 ${_last})
    math(EXPR _quantity_id "${ARG_FIRST_FIELD_ID} + 2 * (${_p} - 1)")
    math(EXPR _amount_id "${_quantity_id} + 1")
    if(NOT _p EQUAL 1)
      string(APPEND PERIOD_FIELDS "\n")
    endif()
    string(APPEND PERIOD_FIELDS
      "      <指标对象 内容=\"[名称^Quantity${_p}][ID^${_quantity_id}][数据类型^5]\"/>\n"
      "      <指标对象 内容=\"[名称^TotalPrice${_p}][ID^${_amount_id}][数据类型^5]\"/>")
  endforeach()
  foreach(_j RANGE 1 ${ARG_SHOWN})
    math(EXPR PERIOD_${_j} "${_last} - ${ARG_SHOWN} + ${_j}")
    math(EXPR QUANTITY_ID_${_j} "${ARG_FIRST_FIELD_ID} + 2 * (${PERIOD_${_j}} - 1)")
    math(EXPR AMOUNT_ID_${_j} "${QUANTITY_ID_${_j}} + 1")
  endforeach()
  configure_file("${ARG_SOURCE}" "${output}" @ONLY)
endmacro()
