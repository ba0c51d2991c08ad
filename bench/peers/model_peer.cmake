# kk_peer_model: the model loads beside assimp's and Irrlicht's loaders, built only when
# Debian's libassimp-dev and libirrlicht-dev are installed.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(KK_PEER_ASSIMP QUIET IMPORTED_TARGET assimp)
endif()
find_path(KK_PEER_IRRLICHT_INCLUDE irrlicht.h PATH_SUFFIXES irrlicht)
find_library(KK_PEER_IRRLICHT_LIB Irrlicht)
if(KK_PEER_ASSIMP_FOUND AND KK_PEER_IRRLICHT_INCLUDE AND KK_PEER_IRRLICHT_LIB)
  # Irrlicht's headers do not build as C++20.
  add_library(kk_peer_irrlicht STATIC ${CMAKE_CURRENT_LIST_DIR}/model_peer_irrlicht.cpp)
  set_target_properties(kk_peer_irrlicht PROPERTIES CXX_STANDARD 17)
  target_include_directories(kk_peer_irrlicht SYSTEM PRIVATE ${KK_PEER_IRRLICHT_INCLUDE})
  target_link_libraries(kk_peer_irrlicht PRIVATE ${KK_PEER_IRRLICHT_LIB})
  add_executable(kk_peer_model ${CMAKE_CURRENT_LIST_DIR}/model_peer.cpp)
  target_link_libraries(kk_peer_model PRIVATE kk_app kk_peer_irrlicht PkgConfig::KK_PEER_ASSIMP)
else()
  message(STATUS "kk_peer_model left out: needs libassimp-dev and libirrlicht-dev")
endif()
