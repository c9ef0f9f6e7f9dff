# Settings of the Windows cross build (cmake/toolchains/mingw-*.cmake).
include_guard(GLOBAL)

# Wide-character Windows calls, no min/max macros, Windows 10 calls, 64-bit file offsets
# on i686 as well.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                        _WIN32_WINNT=0x0A00 _FILE_OFFSET_BITS=64 __USE_MINGW_ANSI_STDIO=1)
# libstdc++, libgcc and winpthread go inside every program and library: each one then
# imports only the system's own libraries.
add_link_options(-static -static-libgcc -static-libstdc++)

# Programs whose arguments carry pass phrases or paths take them as UTF-8, as on Linux: the
# manifest sets UTF-8 as their code page (Windows 10 1903 and later).
enable_language(RC)
function(sealvane_windows_utf8_program target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/windows/utf8-codepage.rc)
endfunction()
