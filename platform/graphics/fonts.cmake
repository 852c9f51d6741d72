# The default font's glyph table is generated from Debian's VGA console font (package
# console-setup-linux) by a small host tool and compiled into zk_video.
find_package(ZLIB REQUIRED)
set(ZK_CONSOLE_FONT /usr/share/consolefonts/Uni2-VGA8.psf.gz CACHE FILEPATH
    "8x8 PSF console font with a Unicode table, source of the default graphics font")
add_executable(zk_fontgen ${CMAKE_CURRENT_LIST_DIR}/fontgen/fontgen.cpp)
target_link_libraries(zk_fontgen PRIVATE ZLIB::ZLIB)
target_include_directories(zk_fontgen PRIVATE ${CMAKE_SOURCE_DIR})
set(ZK_DEFAULT_FONT_CPP ${CMAKE_BINARY_DIR}/generated/default_font.cpp)
add_custom_command(
  OUTPUT ${ZK_DEFAULT_FONT_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND zk_fontgen ${ZK_CONSOLE_FONT} ${ZK_DEFAULT_FONT_CPP}
  DEPENDS zk_fontgen ${ZK_CONSOLE_FONT}
  COMMENT "Generating the default 8x8 font from ${ZK_CONSOLE_FONT}"
  VERBATIM)
target_sources(zk_video PRIVATE ${ZK_DEFAULT_FONT_CPP})
