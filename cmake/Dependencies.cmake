# The Linux libraries under src/sys. Only the stand-ins include their headers;
# kk_thirdparty carries them so the layers above link without seeing them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
find_package(OpenGL REQUIRED)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
# Debian builds the stb implementations into libstb; nothing of ours defines them.
find_library(STB_LIBRARY stb REQUIRED)

add_library(kk_thirdparty INTERFACE)
target_link_libraries(kk_thirdparty INTERFACE
  PkgConfig::SDL2 OpenGL::GL PkgConfig::OPENAL PkgConfig::SNDFILE
  PkgConfig::FREETYPE PkgConfig::FONTCONFIG PkgConfig::GTK3 PkgConfig::TURBOJPEG
  ${STB_LIBRARY} Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(kk_thirdparty SYSTEM INTERFACE ${STB_INCLUDE_DIR})
