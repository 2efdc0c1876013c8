# The program's icon for Windows, drawn from packaging/kvr-desktop.svg at build time: PNGs at the usual
# sizes (rsvg-convert, package librsvg2-bin) and the .ico the .exe carries (icotool, package icoutils).
# Sets KVR_ICONE_PNGS (the PNGs, by size) and KVR_ICONE_ICO.
find_program(KVR_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(KVR_ICOTOOL icotool REQUIRED)

set(KVR_ICONE_SVG ${PROJECT_SOURCE_DIR}/packaging/kvr-desktop.svg)
set(KVR_ICONE_PASTA ${PROJECT_BINARY_DIR}/icone)
set(KVR_ICONE_PNGS)
foreach(lado 16 24 32 48 64 128 256)
  set(png ${KVR_ICONE_PASTA}/kvr-desktop-${lado}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KVR_ICONE_PASTA}
    COMMAND ${KVR_RSVG_CONVERT} -w ${lado} -h ${lado} -o ${png} ${KVR_ICONE_SVG}
    DEPENDS ${KVR_ICONE_SVG} VERBATIM)
  list(APPEND KVR_ICONE_PNGS ${png})
endforeach()

# 16 to 48 as bitmaps, for every Windows; 256 as PNG, which Windows Vista and later take.
set(KVR_ICONE_ICO ${KVR_ICONE_PASTA}/kvr-desktop.ico)
add_custom_command(OUTPUT ${KVR_ICONE_ICO}
  COMMAND ${KVR_ICOTOOL} -c -o ${KVR_ICONE_ICO}
    ${KVR_ICONE_PASTA}/kvr-desktop-16.png ${KVR_ICONE_PASTA}/kvr-desktop-24.png
    ${KVR_ICONE_PASTA}/kvr-desktop-32.png ${KVR_ICONE_PASTA}/kvr-desktop-48.png
    --raw=${KVR_ICONE_PASTA}/kvr-desktop-256.png
  DEPENDS ${KVR_ICONE_PNGS} VERBATIM)
