# Removes from the stage every file that the build does not put there (run at build time by the
# zk_stage target), so that the stage holds what the sources make and nothing a run of the menu
# left in it (ZK.INF, MENU.BAK, a time log, screenshots).
#   STAGE    the stage folder
#   FILES    a file naming, one a line, the files that the build puts into the stage
cmake_minimum_required(VERSION 3.25)
foreach(var STAGE FILES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "prune_stage.cmake: ${var} is not set")
  endif()
endforeach()
file(STRINGS ${FILES} staged)
if(NOT staged)
  message(FATAL_ERROR "prune_stage.cmake: ${FILES} names no files")
endif()
file(GLOB present LIST_DIRECTORIES true RELATIVE ${STAGE} ${STAGE}/* ${STAGE}/.*)
foreach(f IN LISTS present)
  # The staged menu's desktop entry is written by zk after it is built; it names the stage's own
  # path, so it stays here and is not packed (an installed menu writes its own).
  if(f STREQUAL "iconara.desktop")
    continue()
  endif()
  if(NOT f STREQUAL "." AND NOT f STREQUAL ".." AND NOT f IN_LIST staged)
    message(STATUS "Stage: removing ${f}, which the build does not make")
    file(REMOVE_RECURSE ${STAGE}/${f})
  endif()
endforeach()
