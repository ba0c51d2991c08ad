# kk_peer_levels: level drawing along the camera paths and level loads beside Irrlicht's,
# built only when Debian's libirrlicht-dev is installed; kk_peer_frame: an empty frame as a
# plain GL clear and swap. bench/run.sh drives both and prints the ratios.
add_executable(kk_peer_frame ${CMAKE_CURRENT_LIST_DIR}/frame_peer.cpp)
target_link_libraries(kk_peer_frame PRIVATE PkgConfig::SDL2 OpenGL::GL)

find_path(KK_PEER_LEVELS_IRRLICHT_INCLUDE irrlicht.h PATH_SUFFIXES irrlicht)
find_library(KK_PEER_LEVELS_IRRLICHT_LIB Irrlicht)
if(KK_PEER_LEVELS_IRRLICHT_INCLUDE AND KK_PEER_LEVELS_IRRLICHT_LIB)
  add_executable(kk_peer_levels ${CMAKE_CURRENT_LIST_DIR}/level_peer.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/openarena.cpp)
  target_include_directories(kk_peer_levels PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_include_directories(kk_peer_levels SYSTEM PRIVATE ${KK_PEER_LEVELS_IRRLICHT_INCLUDE})
  target_compile_definitions(kk_peer_levels PRIVATE KK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(kk_peer_levels PRIVATE ${KK_PEER_LEVELS_IRRLICHT_LIB} OpenGL::GL)
  # Irrlicht 1.8's headers name constructors as template ids, which C++20 refuses.
  set_target_properties(kk_peer_levels PROPERTIES CXX_STANDARD 17)
else()
  message(STATUS "kk_peer_levels left out: needs libirrlicht-dev")
endif()
