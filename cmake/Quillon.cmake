# quillon_library(NAME SOURCES ... [HEADERS ...] [DEPS ...] [PRIVATE_DEPS ...])
#
# One static library per engine folder. Headers are listed too: each is
# compiled alone in a generated translation unit, which proves that it
# includes what it uses. A folder with no sources yet is an interface target,
# so that the dependency direction can be spelled out before the code exists.
function(quillon_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS;DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES} ${ARG_HEADERS})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/Code/Engine)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/Code/Engine)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()

  if(ARG_HEADERS)
    set(checks)
    foreach(header ${ARG_HEADERS})
      get_filename_component(abs ${header} ABSOLUTE)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/Code/Engine ${abs})
      string(MAKE_C_IDENTIFIER ${rel} id)
      set(check ${CMAKE_BINARY_DIR}/header_check/${name}/${id}.cpp)
      file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${rel}\"\n")
      list(APPEND checks ${check})
    endforeach()
    add_library(${name}_header_check OBJECT ${checks})
    target_link_libraries(${name}_header_check PRIVATE ${name} ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# quillon_test(NAME [DISPLAY] SOURCES ... DEPS ...): one GoogleTest executable
# registered with CTest. DISPLAY marks tests that open windows on the shared X
# display: windows of tests running side by side take each other's keyboard
# focus, so those tests hold one lock and run one at a time.
function(quillon_test name)
  cmake_parse_arguments(ARG "DISPLAY" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/Tests)
  # One variable only: a list here would be split into property names on its
  # way through test discovery. The Makefile sets the rest of the test
  # environment (sanitizer options, SDL and OpenAL drivers).
  # The label is the executable's name, so that a build can run some suites
  # alone (make test runs the script suites of the release build so).
  set(properties ENVIRONMENT "QUILLON_BIN=${CMAKE_BINARY_DIR}/bin" LABELS ${name})
  if(ARG_DISPLAY)
    list(APPEND properties RESOURCE_LOCK x11-display)
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       DISCOVERY_TIMEOUT 60
                       PROPERTIES ${properties})
endfunction()
