# The one version number of every program: project(Iconara VERSION ...) at the top, written into
# a generated header that every program includes through the zk_version target.
set(ZK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/iconara_version.h.in ${ZK_GENERATED_DIR}/iconara_version.h @ONLY)
add_library(zk_version INTERFACE)
target_include_directories(zk_version INTERFACE ${ZK_GENERATED_DIR})
