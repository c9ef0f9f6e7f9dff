# FLTK 1.3 linked statically, as both programs need it: libfltk.a, libfltk_images.a,
# libpng.a, libjpeg.a and libz.a go inside the program; only the X11 family a desktop
# always has (X11, Xext, Xft, fontconfig, Xrender, Xcursor, Xfixes, Xinerama) stays shared.
# Targets link sealvane::fltk_static.
include_guard(GLOBAL)

find_path(SEALVANE_FLTK_INCLUDE_DIR FL/Fl.H REQUIRED)
find_library(SEALVANE_FLTK_LIB NAMES libfltk.a REQUIRED)
find_library(SEALVANE_FLTK_IMAGES_LIB NAMES libfltk_images.a REQUIRED)
find_library(SEALVANE_PNG_LIB NAMES libpng16.a libpng.a REQUIRED)
find_library(SEALVANE_JPEG_LIB NAMES libjpeg.a REQUIRED)
find_library(SEALVANE_Z_LIB NAMES libz.a REQUIRED)
# Plain library paths (cache variables) rather than imported targets, so the target works
# from any folder that links it, whichever folder included this file first.
foreach(x11 X11 Xext Xft Xrender Xcursor Xfixes Xinerama fontconfig)
  find_library(SEALVANE_${x11}_LIB NAMES ${x11} REQUIRED)
endforeach()

add_library(sealvane_fltk_static INTERFACE)
add_library(sealvane::fltk_static ALIAS sealvane_fltk_static)
target_include_directories(sealvane_fltk_static SYSTEM INTERFACE ${SEALVANE_FLTK_INCLUDE_DIR})
# Static archives first, each before what it needs.
target_link_libraries(sealvane_fltk_static INTERFACE
  ${SEALVANE_FLTK_IMAGES_LIB}
  ${SEALVANE_FLTK_LIB}
  ${SEALVANE_PNG_LIB}
  ${SEALVANE_JPEG_LIB}
  ${SEALVANE_Z_LIB}
  ${SEALVANE_Xft_LIB} ${SEALVANE_Xrender_LIB} ${SEALVANE_Xcursor_LIB} ${SEALVANE_Xfixes_LIB}
  ${SEALVANE_Xinerama_LIB} ${SEALVANE_Xext_LIB} ${SEALVANE_fontconfig_LIB} ${SEALVANE_X11_LIB}
  -pthread ${CMAKE_DL_LIBS} m)
