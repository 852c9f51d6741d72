# cmake --install: the menu as Linux software under a prefix (and DESTDIR), relocatable:
#   bin/iconara                the start batch (zk), and bin/zkzip
#   libexec/iconara/           the menu program and its overlay
#   share/iconara/             help, icon files, demo menu (copied into each user's own menu)
#   share/applications/iconara.desktop, share/icons/hicolor/<size>/apps/iconara.png,
#   share/metainfo/, share/man/man1/
# The start batch finds lib/ and share/ beside its own bin/, wherever the prefix is, and keeps
# each user's menu under $XDG_DATA_HOME/iconara: nothing is written under the prefix.
set(ZK_INSTALL_BIN_DIR bin)
set(ZK_INSTALL_PROGRAM_DIR libexec/iconara)
set(ZK_INSTALL_DATA_DIR share/iconara)
set(ZK_INSTALL_DOC_DIR share/doc/iconara)
target_compile_definitions(zk_batch PRIVATE
  ZK_INSTALL_BIN_DIR="${ZK_INSTALL_BIN_DIR}"
  ZK_INSTALL_PROGRAM_DIR="${ZK_INSTALL_PROGRAM_DIR}"
  ZK_INSTALL_DATA_DIR="${ZK_INSTALL_DATA_DIR}")

set(ZK_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(ZK_INSTALL_WORK ${CMAKE_BINARY_DIR}/install-files)
set(ZK_ICON_SIZES 16 22 24 32 48 64 128 256)

# The icon theme's pictures, drawn by appicon from the window's own icon.
set(icon_args)
set(icon_files)
set(icon_dirs)
foreach(size IN LISTS ZK_ICON_SIZES)
  set(file ${ZK_INSTALL_WORK}/icons/${size}x${size}/iconara.png)
  list(APPEND icon_args ${size} ${file})
  list(APPEND icon_files ${file})
  list(APPEND icon_dirs ${ZK_INSTALL_WORK}/icons/${size}x${size})
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dirs}
  COMMAND appicon ${icon_args}
  DEPENDS appicon
  COMMENT "Icon theme pictures of Iconara"
  VERBATIM)

# Manual pages and the package's changelog, with the version filled in and compressed as the
# Debian policy has them (gzip -n: no name or time in the header, the same bytes every build).
set(gz_files)
foreach(src iconara.1 zkzip.1 changelog)
  configure_file(${ZK_PACKAGING_DIR}/${src} ${ZK_INSTALL_WORK}/${src} @ONLY)
  if(src STREQUAL "changelog")
    set(gz ${ZK_INSTALL_WORK}/changelog.gz)
  else()
    set(gz ${ZK_INSTALL_WORK}/${src}.gz)
  endif()
  add_custom_command(
    OUTPUT ${gz}
    COMMAND sh -c "gzip -9 -n -c '${ZK_INSTALL_WORK}/${src}' > '${gz}'"
    DEPENDS ${ZK_INSTALL_WORK}/${src} ${ZK_PACKAGING_DIR}/${src}
    VERBATIM)
  list(APPEND gz_files ${gz})
endforeach()
configure_file(${ZK_PACKAGING_DIR}/net.iconara.iconara.metainfo.xml ${ZK_INSTALL_WORK}/net.iconara.iconara.metainfo.xml @ONLY)
add_custom_target(zk_install_files ALL DEPENDS ${icon_files} ${gz_files})

# The programs. The start batch goes on PATH under the product's name: the same program as the
# staged zk, built once more under that name (installed targets can be stripped, renamed files
# cannot).
add_executable(zk_command ${CMAKE_SOURCE_DIR}/zk/zk_main.cpp)
target_link_libraries(zk_command PRIVATE zk_batch)
set_target_properties(zk_command PROPERTIES OUTPUT_NAME iconara RUNTIME_OUTPUT_DIRECTORY ${ZK_INSTALL_WORK}/bin)
install(TARGETS zk_command zkzip RUNTIME DESTINATION ${ZK_INSTALL_BIN_DIR})
install(TARGETS zk_prog RUNTIME DESTINATION ${ZK_INSTALL_PROGRAM_DIR})
install(TARGETS zk_overlay LIBRARY DESTINATION ${ZK_INSTALL_PROGRAM_DIR} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The data of a menu, as the build stages it.
install(FILES
    ${ZK_STAGE_DIR}/ZK.HLP ${ZK_STAGE_DIR}/ZK_COLOR.DEF ${ZK_STAGE_DIR}/ZK_MONO.DEF
    ${ZK_STAGE_DIR}/MENU.TXT ${ZK_STAGE_DIR}/DEMO.MAC
  DESTINATION ${ZK_INSTALL_DATA_DIR})
# What the desktop knows it by.
install(FILES ${ZK_PACKAGING_DIR}/iconara.desktop DESTINATION share/applications)
foreach(size IN LISTS ZK_ICON_SIZES)
  install(FILES ${ZK_INSTALL_WORK}/icons/${size}x${size}/iconara.png DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${ZK_INSTALL_WORK}/net.iconara.iconara.metainfo.xml DESTINATION share/metainfo)
install(FILES ${ZK_INSTALL_WORK}/iconara.1.gz ${ZK_INSTALL_WORK}/zkzip.1.gz DESTINATION share/man/man1)
install(FILES ${ZK_PACKAGING_DIR}/copyright ${ZK_INSTALL_WORK}/changelog.gz DESTINATION ${ZK_INSTALL_DOC_DIR})

# The packaging's end-to-end tests install the build into a prefix of their own.
if(TARGET test_packaging)
  add_dependencies(test_packaging zk_install_files zkzip zk_install zk_help zk_icons zk_demo_menu)
endif()
