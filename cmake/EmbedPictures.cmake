# sealvane_embed_pictures(<target> <svg-folder> [SIZES <pixels>...])
#
# Renders every <svg-folder>/*.svg with rsvg-convert at build time (each at every size
# given, fitted into a square of that many pixels; without SIZES at the drawing's own
# size, registered as size 0) and compiles the PNG bytes into <target>. The program finds
# them with FindPicture("<file name without .svg>", size) from "views/pictures.h", so
# <target> must link sealvane_views (or be it). May be called more than once per target.
#
# Run as a script (cmake -P) it writes the generated source; see the end of this file.

if(NOT CMAKE_SCRIPT_MODE_FILE)
include_guard(GLOBAL)

function(sealvane_embed_pictures target folder)
  cmake_parse_arguments(E "" "" "SIZES" ${ARGN})
  find_program(SEALVANE_RSVG_CONVERT rsvg-convert REQUIRED)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB svgs CONFIGURE_DEPENDS ${folder}/*.svg)
  list(SORT svgs)
  if(NOT svgs)
    message(FATAL_ERROR "sealvane_embed_pictures: no .svg in ${folder}")
  endif()
  if(NOT E_SIZES)
    set(E_SIZES 0)
  endif()

  string(MD5 folder_hash "${folder}")
  string(SUBSTRING ${folder_hash} 0 10 folder_hash)
  string(MAKE_C_IDENTIFIER "${target}_${folder_hash}" id)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/pictures_${id})
  file(MAKE_DIRECTORY ${out_dir})

  set(manifest "")
  set(pngs "")
  foreach(svg IN LISTS svgs)
    get_filename_component(stem ${svg} NAME_WE)
    foreach(size IN LISTS E_SIZES)
      set(png ${out_dir}/${stem}_${size}.png)
      if(size EQUAL 0)
        set(fit "")
      else()
        set(fit -w ${size} -h ${size} --keep-aspect-ratio)
      endif()
      add_custom_command(OUTPUT ${png}
        COMMAND ${SEALVANE_RSVG_CONVERT} ${fit} -f png -o ${png} ${svg}
        DEPENDS ${svg}
        COMMENT "Rendering ${stem}.svg at ${size}"
        VERBATIM)
      list(APPEND pngs ${png})
      string(APPEND manifest "${stem}|${size}|${png}\n")
    endforeach()
  endforeach()

  set(manifest_file ${out_dir}/manifest.txt)
  # Rewritten only when different (CMake 3.18's file(CONFIGURE) loses the line breaks).
  file(WRITE ${manifest_file}.tmp "${manifest}")
  configure_file(${manifest_file}.tmp ${manifest_file} COPYONLY)
  set(source ${out_dir}/pictures_${id}.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest_file} -DOUTPUT=${source} -DID=${id}
            -P ${script}
    DEPENDS ${pngs} ${manifest_file} ${script}
    COMMENT "Embedding pictures of ${folder}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source})

  # An object in a static library is linked only when something asks for one of its
  # symbols: ask for the marker so its registration always comes along.
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "STATIC_LIBRARY")
    target_link_options(${target} INTERFACE "LINKER:--undefined=sealvane_pictures_${id}")
  endif()
endfunction()

else()
# Script mode: MANIFEST (lines "name|size|png"), OUTPUT (.cpp to write), ID (marker name).
file(STRINGS ${MANIFEST} lines)
set(arrays "")
set(table "")
set(index 0)
foreach(line IN LISTS lines)
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 0 name)
  list(GET fields 1 size)
  list(GET fields 2 png)
  file(READ ${png} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR byte_count "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "const unsigned char kBytes${index}[${byte_count}] = {\n${bytes}};\n")
  string(APPEND table "    {\"${name}\", ${size}, kBytes${index}, ${byte_count}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from SVG sources; do not edit.
#include \"views/pictures.h\"

namespace {
${arrays}
const Picture kPictures[] = {
${table}};
const PictureSetRegistration kRegistration(kPictures, sizeof kPictures / sizeof kPictures[0]);
}  // namespace

extern \"C\" const int sealvane_pictures_${ID} = 1;
")
# Rewritten only when different, so that an unchanged picture set compiles nothing again.
configure_file(${OUTPUT}.tmp ${OUTPUT} COPYONLY)
file(REMOVE ${OUTPUT}.tmp)
endif()
