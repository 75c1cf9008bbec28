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
# qw_program(name DEPS ...): main.cpp of the folder as an executable linking
# DEPS, installed under bin/. A program folder holds two libraries besides:
# <name>_core (file formats, exports, settings, command line: no windows) and
# <name>_ui (the windows, on top of the core); the program's tests link the
# latter.
# qw_tests(lib): each tests/tst_*.cpp becomes one Qt Test executable that links
# `lib`, the test support (testsupport/: test mains, message recorder, all of
# platform), Qt6::Test and every other tests/*.cpp of the folder (shared
# fixtures).
#
# Layers: each library links only what it uses. The ctest layers_link_check
# (cmake/LinkCheck.cmake) resolves every library's link interface and fails
# when a lower layer reaches a Qt module it must not use, when a library's
# files include a header of a library (or a Qt module) it does not link, or
# when anything but a test links the test support:
#   platform_core, wetsub, common_core,
#   <program>_core            Qt Core only (no Gui, Widgets, PrintSupport)
#   platform_canvas, winplot  Qt Gui at most (no Widgets, PrintSupport)
#   every library             neither Qt Test nor testsupport

set(QW_TEST_ENV
  QT_QPA_PLATFORM=offscreen
  LANG=de_DE.UTF-8
  LC_ALL=de_DE.UTF-8
  LANGUAGE=de
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  QT_LOGGING_RULES=qt.qpa.*=false)

# Libraries and the Qt modules they must not reach, one rule per entry:
# "<library>=<forbidden>,<forbidden>...", checked by layers_link_check.
set(QW_LAYER_RULES
  "platform_core=Qt6::Gui,Qt6::Widgets,Qt6::PrintSupport"
  "wetsub=Qt6::Gui,Qt6::Widgets,Qt6::PrintSupport"
  "common_core=Qt6::Gui,Qt6::Widgets,Qt6::PrintSupport"
  "Nimbar_core=Qt6::Gui,Qt6::Widgets,Qt6::PrintSupport"
  "Brisko_core=Qt6::Gui,Qt6::Widgets,Qt6::PrintSupport"
  "Tabulo_core=Qt6::Gui,Qt6::Widgets,Qt6::PrintSupport"
  "Stavio_core=Qt6::Gui,Qt6::Widgets,Qt6::PrintSupport"
  "platform_canvas=Qt6::Widgets,Qt6::PrintSupport"
  "winplot=Qt6::Widgets,Qt6::PrintSupport")
set(QW_LAYER_FORBIDDEN_EVERYWHERE Qt6::Test testsupport)

function(qw_sources out)
  file(GLOB srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# A library of the layer check, with its files for the check of its includes.
function(qw_register_library name)
  set_property(GLOBAL APPEND PROPERTY QW_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY QW_SOURCES_${name} ${ARGN})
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
  qw_register_library(${name} ${srcs})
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
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

function(qw_tests lib)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/tst_*.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  list(FILTER support EXCLUDE REGEX "/tst_[^/]*\\.cpp$")
  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    set(exe ${lib}_${n})
    add_executable(${exe} ${t} ${support})
    # Tests are no layer: through testsupport they get the test mains and all
    # of platform, to answer boxes or guard handlers whatever `lib` links.
    target_link_libraries(${exe} PRIVATE ${lib} testsupport Qt6::Test)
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

# qw_layout_variants(test): a layout test (testsupport/LayoutCheck.h) once more
# at a device pixel ratio of 2 (<test>_scale2) and with the application font
# 25 % larger (<test>_font125), each in a home of its own.
function(qw_layout_variants test)
  if(NOT TARGET ${test})
    return()
  endif()
  # A home of each variant's own: run side by side, they must not share a settings file.
  foreach(variant scale2 font125)
    set(home ${PROJECT_BINARY_DIR}/testhome/${test}_${variant})
    file(MAKE_DIRECTORY ${home})
    set(env_${variant} "${QW_TEST_ENV};HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_RUNTIME_DIR=${home}/run")
  endforeach()
  add_test(NAME ${test}_scale2 COMMAND ${test})
  set_tests_properties(${test}_scale2 PROPERTIES ENVIRONMENT "${env_scale2};QT_SCALE_FACTOR=2" TIMEOUT 300)
  add_test(NAME ${test}_font125 COMMAND ${test})
  set_tests_properties(${test}_font125 PROPERTIES ENVIRONMENT "${env_font125};QW_FONT_SCALE=1.25" TIMEOUT 300)
endfunction()

# Writes every library's direct links, and those of the Qt modules, into a file
# at generation time and adds the ctest that checks them against QW_LAYER_RULES.
# Runs deferred at the end of the top-level CMakeLists.txt, when every library
# exists.
function(qw_link_check)
  get_property(libs GLOBAL PROPERTY QW_LIBRARIES)
  set(targets ${libs})
  foreach(t platform testsupport Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Test)
    if(TARGET ${t})
      list(APPEND targets ${t})
    endif()
  endforeach()
  set(content "# Generated by qw_link_check() in cmake/Quellwerk.cmake.\n")
  foreach(t ${targets})
    string(MAKE_C_IDENTIFIER "${t}" id)
    get_target_property(type ${t} TYPE)
    set(props "$<TARGET_PROPERTY:${t},INTERFACE_LINK_LIBRARIES>")
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT t MATCHES "::")
      string(APPEND props ";$<TARGET_PROPERTY:${t},LINK_LIBRARIES>")
    endif()
    string(APPEND content "list(APPEND QW_TARGETS [==[${t}]==])\n"
      "set(QW_LINKS_${id} [==[${props}]==])\n")
    if(t IN_LIST libs)
      get_property(srcs GLOBAL PROPERTY QW_SOURCES_${t})
      string(APPEND content "set(QW_SOURCES_${id} [==[${srcs}]==])\n")
    endif()
  endforeach()
  string(APPEND content "set(QW_LIBRARIES [==[${libs}]==])\n"
    "set(QW_SOURCE_DIR [==[${PROJECT_SOURCE_DIR}]==])\n"
    "set(QW_LAYER_RULES [==[${QW_LAYER_RULES}]==])\n"
    "set(QW_LAYER_FORBIDDEN_EVERYWHERE [==[${QW_LAYER_FORBIDDEN_EVERYWHERE}]==])\n")
  list(GET libs 0 head)
  set(out ${PROJECT_BINARY_DIR}/layers_links.cmake)
  file(GENERATE OUTPUT ${out} CONTENT "${content}" TARGET ${head})
  set(check ${PROJECT_SOURCE_DIR}/cmake/LinkCheck.cmake)
  add_test(NAME layers_link_check COMMAND ${CMAKE_COMMAND} -DQW_LINKS_FILE=${out} -P ${check})
  # The same check over this build's links with forbidden ones added: it must
  # name each, with the chain that reaches it.
  add_test(NAME layers_link_check_catches
    COMMAND ${CMAKE_COMMAND} -DQW_LINKS_FILE=${out}
      "-DQW_INJECT=wetsub=Qt6::Gui,winplot=common,platform_core=testsupport,Tabulo_core=Tabulo_ui" -P ${check})
  set_tests_properties(layers_link_check_catches PROPERTIES PASS_REGULAR_EXPRESSION
    "Layer check failed:.*wetsub must not link Qt6::Gui, but does: wetsub -> Qt6::Gui.*wetsub must not link testsupport, but does: wetsub -> platform_core -> testsupport.*winplot must not link Qt6::Widgets, but does: winplot -> common -> Qt6::Widgets.*Tabulo_core must not link Qt6::Widgets, but does: Tabulo_core -> Tabulo_ui -> Qt6::Widgets")
  # And with includes of what a core must not use: a window header, a Qt
  # module's header, the test support.
  add_test(NAME layers_include_check_catches
    COMMAND ${CMAKE_COMMAND} -DQW_LINKS_FILE=${out}
      "-DQW_INJECT_INCLUDES=Brisko_core=common/MsgDialogs.h,common_core=QtWidgets/QWidget,Stavio_core=testsupport/BatchRun.h,Nimbar_core=Wetedit.h,Tabulo_core=tabulo/CsvConvMain.h"
      -P ${check})
  set_tests_properties(layers_include_check_catches PROPERTIES PASS_REGULAR_EXPRESSION
    "Layer check failed:.*common_core includes QtWidgets/QWidget of Qt6::Widgets, which it does not link.*Nimbar_core includes nimbar/Wetedit.h of Nimbar_ui, which it does not link.*Brisko_core includes common/MsgDialogs.h of common, which it does not link.*Tabulo_core includes tabulo/CsvConvMain.h of Tabulo_ui, which it does not link.*Stavio_core includes testsupport/BatchRun.h of testsupport, which it does not link")
endfunction()
cmake_language(DEFER CALL qw_link_check)
