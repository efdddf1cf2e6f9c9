# Unity builds for CI, which may have two cores: a library or test compiled as
# a few batches of sources costs about a third of one compiled file by file,
# since the Qt and GoogleTest templates are instantiated once per batch.
#
# In a batch, what a source declares at file level stays visible to the
# sources after it. So sources that define the same name at file level (a
# helper in an anonymous namespace, a fixture type, a constant, even a
# different overload) never share a batch, and a source with a file-level
# `using` or #define is compiled alone. Developers build file by file by
# default, which keeps edits cheap and the shared compiler cache useful;
# configure with -DQM_UNITY=ON to build as CI does.
if(DEFINED ENV{CI})
  set(qm_unity_default ON)
else()
  set(qm_unity_default OFF)
endif()
option(QM_UNITY "Compile each library and test in batches of sources" ${qm_unity_default})
set(QM_UNITY_BATCH_SIZE 8 CACHE STRING "Most sources in one unity batch")

# The names <file> defines at file level, and whether it must stay alone.
function(qm_file_level_names file out_names out_alone)
  file(STRINGS "${file}" lines REGEX "^[A-Za-z_#]")
  set(names "")
  set(alone OFF)
  set(ident "[A-Za-z_][A-Za-z0-9_]*")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#define " OR line MATCHES "^using namespace ")
      set(alone ON)
    elseif(line MATCHES "^using +(${ident}) *=" OR line MATCHES "^namespace +(${ident}) *=")
      list(APPEND names "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^using ")
      set(alone ON)
    elseif(line MATCHES "^TEST(_F|_P)?\\(")
      # Tests are unique in their executable already.
    elseif(line MATCHES "^[A-Z][A-Z0-9_]*\\(")
      # Another macro at file level (a metatype declaration): the whole line.
      string(REPLACE ";" "," line "${line}")
      list(APPEND names "${line}")
    elseif(line MATCHES "^(struct|class|union|enum class|enum struct|enum) +(${ident})")
      list(APPEND names "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^([^(=]*[^:A-Za-z0-9_])?(${ident}) *\\(")
      # A free function; a member definition (Class::name) is not matched.
      list(APPEND names "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^[^(=]*[^:A-Za-z0-9_](${ident}) *(=|{|\\[|;)")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_ITEM names "")
  list(REMOVE_DUPLICATES names)
  set(${out_names} "${names}" PARENT_SCOPE)
  set(${out_alone} ${alone} PARENT_SCOPE)
endfunction()

# Puts the sources of <target> in unity batches: each source goes to the first
# batch with room that defines none of its names.
function(qm_unity_batches target)
  if(NOT QM_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(count 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE file)
    qm_file_level_names("${file}" names alone)
    if(alone)
      set_property(SOURCE "${source}" PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    set(chosen ${count})
    set(i 0)
    while(i LESS count)
      list(LENGTH batch_${i}_sources size)
      if(size LESS QM_UNITY_BATCH_SIZE)
        set(clash OFF)
        foreach(name IN LISTS names)
          if(name IN_LIST batch_${i}_names)
            set(clash ON)
            break()
          endif()
        endforeach()
        if(NOT clash)
          set(chosen ${i})
          break()
        endif()
      endif()
      math(EXPR i "${i} + 1")
    endwhile()
    if(chosen EQUAL count)
      math(EXPR count "${count} + 1")
    endif()
    list(APPEND batch_${chosen}_sources "${source}")
    list(APPEND batch_${chosen}_names ${names})
    set_property(SOURCE "${source}" PROPERTY UNITY_GROUP "${target}_${chosen}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC spares a source's own anonymous types this warning, but no longer
  # knows the source as its own inside a batch.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()
