# scribane_library(<target> [SUBDIRS <folders...>] [DEPS <targets...>])
# One static library per source folder; its sources are every .cpp/.h in the
# folder and in the sub-folders named by SUBDIRS (other sub-folders excluded),
# so adding a unit needs no build-file edit.
function(scribane_library target)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;DEPS" ${ARGN})
  set(patterns "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND patterns "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h")
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(NOT sources)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# scribane_test_suite(<folder> [DEPS <targets...>])
# One GoogleTest executable for tests/<folder> and its sub-folders, with every
# test registered in CTest under the label of the top folder.
function(scribane_test_suite folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h")
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "${folder}")
  string(REGEX REPLACE "/.*" "" label "${folder}")
  set(exe "test_${name}")
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE scribane_testmain ${ARG_DEPS})
  # A parameterised case is listed by the name its suite gives it, never by
  # the printed bytes of its parameter.
  gtest_discover_tests(${exe}
    NO_PRETTY_VALUES
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS "${label}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# scribane_test_label(<folder> <label> <file glob>)
# Gives the tests of tests/<folder>'s files matching the glob (their suites)
# the extra label <label>, so "ctest -L <label>" runs them; they stay in the
# folder's suite and run once in the full run. The suites are read from the
# files' TEST/TEST_F/TEST_P lines; the labels are set when CTest reads the
# discovered tests.
function(scribane_test_label folder label pattern)
  string(REPLACE "/" "_" name "${folder}")
  string(REGEX REPLACE "/.*" "" folder_label "${folder}")
  set(exe "test_${name}")
  file(GLOB files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${pattern}")
  set(suites "")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "^TEST(_F|_P)?\\(")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^TEST(_F|_P)?\\(([A-Za-z0-9_]+).*" "\\2" suite "${line}")
      list(APPEND suites "${suite}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  if(NOT suites)
    return()
  endif()
  list(JOIN suites "|" alternatives)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${exe}_${label}_label.cmake")
  file(WRITE "${script}"
       "foreach(test IN LISTS ${exe}_TESTS)\n"
       "  if(test MATCHES \"(^|/)(${alternatives})\\\\.\")\n"
       "    set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${folder_label};${label}\")\n"
       "  endif()\n"
       "endforeach()\n")
  # After the discovery's own include file, which defines ${exe}_TESTS.
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
