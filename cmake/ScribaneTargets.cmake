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
