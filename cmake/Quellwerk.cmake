# Build helpers shared by all module folders.
#
# qw_library(name [SOURCES f...] [DEPS ...] [NO_TESTS]): a static library of the
# calling folder. Without SOURCES every *.cpp/*.h/*.qrc directly in the folder
# goes in; with SOURCES only the files named (relative to the folder), for a
# folder that holds more than one library. NO_TESTS leaves tests/ to an explicit
# qw_tests() call; otherwise tests/ is picked up by qw_tests(name).
# qw_require_assigned([IGNORE f...]): ends the configure with an error naming
# every file of a split folder that no qw_library(... SOURCES) of that folder
# lists. A new file there must be given to the library whose dependencies it
# needs; picking one silently would either miss it from the build or pull the
# wrong Qt module into a lower layer.
# qw_program(name DEPS ...): the same sources as an executable.
# qw_tests(lib): each tests/tst_*.cpp becomes one Qt Test executable that links
# `lib`, all of platform, Qt6::Test and every other tests/*.cpp of the folder
# (shared fixtures).
#
set(QW_TEST_ENV
  QT_QPA_PLATFORM=offscreen
  LANG=de_DE.UTF-8
  LC_ALL=de_DE.UTF-8
  LANGUAGE=de
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  QT_LOGGING_RULES=qt.qpa.*=false)

function(qw_sources out)
  file(GLOB srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

function(qw_register_library name)
  set_property(GLOBAL APPEND PROPERTY QW_LIBRARIES ${name})
endfunction()

function(qw_library name)
  cmake_parse_arguments(A "NO_TESTS" "" "DEPS;SOURCES" ${ARGN})
  if(A_SOURCES)
    set(srcs)
    foreach(f ${A_SOURCES})
      list(APPEND srcs ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY QW_ASSIGNED_SOURCES ${srcs})
  else()
    qw_sources(srcs)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  qw_register_library(${name})
  if(NOT A_NO_TESTS)
    qw_tests(${name})
  endif()
endfunction()

function(qw_require_assigned)
  cmake_parse_arguments(A "" "" "IGNORE" ${ARGN})
  qw_sources(all)
  get_property(assigned DIRECTORY PROPERTY QW_ASSIGNED_SOURCES)
  foreach(f ${A_IGNORE})
    list(APPEND assigned ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  set(missing)
  foreach(f ${all})
    if(NOT f IN_LIST assigned)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
      list(APPEND missing ${rel})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing "\n  " text)
    message(FATAL_ERROR "These files belong to no library; add each to the SOURCES of the "
      "library whose dependencies it needs in ${CMAKE_CURRENT_LIST_FILE}:\n  ${text}")
  endif()
endfunction()

function(qw_program name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  qw_sources(srcs)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  # Everything but main() goes into a library so that tests can link the windows.
  add_library(${name}_core STATIC ${srcs})
  target_include_directories(${name}_core PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_core PUBLIC ${A_DEPS})
  qw_register_library(${name}_core)
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_core)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  qw_tests(${name}_core)
endfunction()

function(qw_tests lib)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/tst_*.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  list(FILTER support EXCLUDE REGEX "/tst_[^/]*\\.cpp$")
  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    set(exe ${lib}_${n})
    add_executable(${exe} ${t} ${support})
    # Tests are no layer: the test main needs a QApplication, and a test may
    # answer boxes or guard handlers whatever the library under test links.
    target_link_libraries(${exe} PRIVATE ${lib} platform Qt6::Test)
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_compile_definitions(${exe} PRIVATE QW_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    set(home ${PROJECT_BINARY_DIR}/testhome/${exe})
    file(MAKE_DIRECTORY ${home})
    add_test(NAME ${exe} COMMAND ${exe})
    set_tests_properties(${exe} PROPERTIES
      ENVIRONMENT "${QW_TEST_ENV};HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_RUNTIME_DIR=${home}/run"
      TIMEOUT 300)
  endforeach()
endfunction()
