# One settings-only target that every library and executable links: language
# level, warnings, Qt strictness and the sanitizers.
add_library(qm_settings INTERFACE)
target_compile_features(qm_settings INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(qm_settings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wno-missing-field-initializers)
target_compile_definitions(qm_settings INTERFACE
  QT_DISABLE_DEPRECATED_BEFORE=0x060400
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH
  QT_NO_KEYWORDS)
target_include_directories(qm_settings INTERFACE "${PROJECT_SOURCE_DIR}")
# lld links the large sanitized test executables in a third of the time the
# default linker takes.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QM_HAVE_LLD)
if(QM_HAVE_LLD)
  target_link_options(qm_settings INTERFACE -fuse-ld=lld)
endif()
if(QM_SANITIZE)
  target_compile_options(qm_settings INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(qm_settings INTERFACE -fsanitize=address,undefined)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/QumetraUnity.cmake)

# scripts/test links the libraries as shared objects: the three dozen
# sanitized test executables then share one copy of the code instead of
# holding one each, which keeps the build folder to a third of its size and
# the links short on a small machine. The program itself links them statically.
set(QM_LIBRARY_KIND STATIC CACHE STRING "How the libraries are linked: STATIC or SHARED")
set_property(CACHE QM_LIBRARY_KIND PROPERTY STRINGS STATIC SHARED)

# The data side must never see a widget: a QtWidgets include in one of its
# sources stops the build.
add_library(qm_data_side INTERFACE)
target_link_libraries(qm_data_side INTERFACE qm_settings Qt6::Core)
target_compile_options(qm_data_side INTERFACE
  "SHELL:-include ${PROJECT_SOURCE_DIR}/platform/DataSideGuard.h")

# qm_add_library(<name> DATA_SIDE|WIDGETS SOURCES ... LIBS ...)
function(qm_add_library name)
  cmake_parse_arguments(ARG "DATA_SIDE;WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  # A folder whose subsystem has no sources yet is an interface target, so
  # the layers above can already link it.
  if(ARG_SOURCES)
    set(scope PUBLIC)
    add_library(${name} ${QM_LIBRARY_KIND} ${ARG_SOURCES})
    # Both kinds compile alike (position-independent, no <name>_EXPORTS
    # define, which nothing reads), so that a static build after a shared one
    # (the fresh-build test) finds every compile in the compiler cache.
    set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "" POSITION_INDEPENDENT_CODE ON)
  else()
    set(scope INTERFACE)
    add_library(${name} INTERFACE)
  endif()
  if(ARG_DATA_SIDE)
    # The guard binds the library's own sources only; the window layers that
    # link it must still see widgets.
    target_link_libraries(${name} ${scope} qm_settings Qt6::Core)
    if(ARG_SOURCES)
      target_link_libraries(${name} PRIVATE qm_data_side)
    endif()
  else()
    target_link_libraries(${name} ${scope} qm_settings)
  endif()
  if(ARG_LIBS)
    target_link_libraries(${name} ${scope} ${ARG_LIBS})
  endif()
  if(ARG_SOURCES)
    qm_unity_batches(${name})
  endif()
endfunction()

# The AddressSanitizer options every test process runs with (CTest hands them
# to the children the tests start too). The runtime of GCC 12 guesses where a
# dynamic TLS block (of a library loaded at run time, such as the JPEG library
# behind Qt's image plugin) begins and how long it is from the 16 bytes before
# it, as an old C library laid them out, whenever the block lies 16 bytes past
# a page start: those are the heap's own header, and the leak check at exit
# then reads a made-up range and ends with "LeakSanitizer has encountered a
# fatal error" after every test passed. intercept_tls_get_addr=0 turns that
# guess off; the check still reaches the blocks through the thread's TLS
# (tests/ui/ExitLeakCheckTest.cpp).
set(QM_TEST_ASAN_OPTIONS "detect_leaks=1:intercept_tls_get_addr=0")
set(QM_TEST_SANITIZER_ENV "ASAN_OPTIONS=${QM_TEST_ASAN_OPTIONS};UBSAN_OPTIONS=print_stacktrace=1")

# qm_add_test(<name> [WIDGETS|GUI] [XVFB] SOURCES ... LIBS ...): one GoogleTest
# executable per library; WIDGETS gives it an application object with a CJK
# font, GUI a QtGui application object (fonts and painting, no widgets).
# XVFB runs it on the X platform (xcb) of a virtual display of its own, for
# windows whose painting only a real display shows. SHARDED makes no CTest
# entry: the caller adds its parts with qm_add_test_shard.
function(qm_add_test name)
  cmake_parse_arguments(ARG "WIDGETS;GUI;XVFB;SHARDED" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_WIDGETS)
    set(main "${PROJECT_SOURCE_DIR}/tests/support/WidgetTestMain.cpp")
    set(support qm_testsupport_widgets qm_testsupport)
  elseif(ARG_GUI)
    set(main "${PROJECT_SOURCE_DIR}/tests/support/GuiTestMain.cpp")
    set(support qm_testsupport Qt6::Gui)
  else()
    set(main "${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp")
    set(support qm_testsupport)
  endif()
  add_executable(${name} ${main} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qm_settings ${support} ${ARG_LIBS} GTest::gtest GTest::gmock)
  qm_unity_batches(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  # One CTest entry per executable: start-up under the sanitizers is costly,
  # and CTest runs the executables side by side.
  if(ARG_SHARDED)
    return()
  elseif(ARG_XVFB)
    add_test(NAME ${name}
      COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}> --gtest_color=no)
    set(display "QT_QPA_PLATFORM=xcb;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/xcb-leaks.supp")
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set(display "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${display};${QM_TEST_SANITIZER_ENV}")
endfunction()

# qm_add_test_shard(<name> <test executable> <gtest filter> [COST <n>]): a CTest
# entry for part of the tests of an executable made with SHARDED, for an
# executable so long that alone on a small machine it would near the time
# limit; its parts run side by side. The filters of one executable's shards
# together must take every test of it.
function(qm_add_test_shard name executable filter)
  cmake_parse_arguments(ARG "" "COST" "" ${ARGN})
  add_test(NAME ${name} COMMAND ${executable} --gtest_color=no --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${QM_TEST_SANITIZER_ENV}")
  if(ARG_COST)
    set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

# qm_add_test_repeat(<name> <test executable> <gtest filter> <count>): a further
# CTest entry that runs the chosen tests of an executable count times in a
# row, for roads whose faults show in some runs only (allocation order,
# timing under the sanitizers). Labelled "road": every run of it must pass.
function(qm_add_test_repeat name executable filter count)
  add_test(NAME ${name} COMMAND ${executable} --gtest_color=no --gtest_filter=${filter} --gtest_repeat=${count})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${QM_TEST_SANITIZER_ENV}"
    LABELS road)
endfunction()
