# zk_library(NAME SOURCES file... [DEPS target...])
# A static library of the listed sources (paths from the top of the tree). Every library lists
# its sources and the libraries it uses, so that a new file or a new edge between the parts shows
# in the diff of a CMakeLists.txt.
function(zk_library name)
  cmake_parse_arguments(ZL "" "" "SOURCES;DEPS" ${ARGN})
  list(TRANSFORM ZL_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
  add_library(${name} STATIC ${ZL_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ZL_DEPS})
endfunction()

# zk_test_suite(NAME DIR dir DEPS target... [WHOLE target...])
# One GoogleTest executable made of every .cpp in tests/<dir>; each test becomes a CTest test.
# Every suite has the shared test main (tests/support/test_main.cpp, the zk_test_main library),
# which runs each test process in a scratch folder of its own, away from the terminal. Headers
# from elsewhere under tests/ are included by their path from the top, "tests/support/...".
function(zk_test_suite name)
  cmake_parse_arguments(ZT "" "DIR" "DEPS;WHOLE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${ZT_DIR}/*.cpp)
  # tests/support holds the shared main and helpers, libraries of their own, beside the tests of
  # them: its suite is its *_test.cpp files.
  if(ZT_DIR STREQUAL "support")
    list(FILTER sources INCLUDE REGEX "_test\\.cpp$")
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ZT_DEPS} zk_test_main GTest::gtest Threads::Threads)
  # WHOLE: libraries linked whole and exported, so that code looked up with dlsym (the overlay's
  # entry points) is found in the test executable itself.
  if(ZT_WHOLE)
    zk_link_whole(${name} ${ZT_WHOLE})
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    ZK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ZK_BUILD_DIR="${CMAKE_BINARY_DIR}"
    ZK_STAGE_DIR="${ZK_STAGE_DIR}"
    ZK_BIN_DIR="${ZK_BIN_DIR}"
    ZK_DIST_DIR="${ZK_DIST_DIR}"
    ZK_SHARED_DIR="${ZK_SHARED_DIR}"
    ZK_VERSION="${PROJECT_VERSION}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ZK_VIDEO=headless")
endfunction()

# zk_link_whole(TARGET lib...): links every object of the static libraries into TARGET and
# exports the target's symbols (for the overlay, which calls back into the program). The
# libraries stay ordinary link items too, so that their own dependencies follow them.
function(zk_link_whole target)
  foreach(lib IN LISTS ARGN)
    get_target_property(kind ${lib} TYPE)
    if(kind STREQUAL "STATIC_LIBRARY")
      target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive $<TARGET_FILE:${lib}> -Wl,--no-whole-archive")
      add_dependencies(${target} ${lib})
    endif()
    target_link_libraries(${target} PRIVATE ${lib})
  endforeach()
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()

# zk_stage_files(TARGET file...): TARGET, built by every build, puts the files (sources, or
# outputs of custom commands) into the stage under their own names. It copies them whenever the
# stage's copy differs, so that the stage always holds what the sources make, whatever wrote
# into it since; a copy that is the same keeps its time, so the distribution is not made again.
# The names are recorded in the global property ZK_STAGED_DATA for the distribution.
function(zk_stage_files target)
  set(staged)
  set(names "")
  foreach(f IN LISTS ARGN)
    get_filename_component(name ${f} NAME)
    list(APPEND staged ${ZK_STAGE_DIR}/${name})
    string(APPEND names " ${name}")
    set_property(GLOBAL APPEND PROPERTY ZK_STAGED_DATA ${name})
  endforeach()
  add_custom_target(${target} ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ARGN} ${ZK_STAGE_DIR}
    DEPENDS ${ARGN}
    BYPRODUCTS ${staged}
    COMMENT "Staging${names}"
    VERBATIM)
endfunction()
