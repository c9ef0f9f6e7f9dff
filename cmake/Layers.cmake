# Each library of the suite exposes one include root of its own, made of links in the build
# tree: <build>/include/<target>/<name> -> the library's folder. A source includes
# "<name>/header.h" and finds it only when its target links that library, directly or
# through the libraries beneath it, so an include of a layer above fails to compile.
include_guard(GLOBAL)

# sealvane_expose_folder(<target> <folder> <name>): <target> offers <folder> as "<name>/...".
function(sealvane_expose_folder target folder name)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()
