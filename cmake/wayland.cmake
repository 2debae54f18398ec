# The native Wayland display: the protocols' C code made by wayland-scanner at build time, the
# display's sources, and the libraries they need (libwayland-client, xkbcommon).
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
set(WAYLAND_GENERATED ${CMAKE_BINARY_DIR}/wayland-protocols)
file(MAKE_DIRECTORY ${WAYLAND_GENERATED})

# Makes NAME-client-protocol.h and NAME-protocol.c from XML; their paths go in OUT_SOURCES.
function(orvanel_wayland_protocol xml name out_sources)
  set(header ${WAYLAND_GENERATED}/${name}-client-protocol.h)
  set(code ${WAYLAND_GENERATED}/${name}-protocol.c)
  add_custom_command(
    OUTPUT ${header} ${code}
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml}
    COMMENT "Making the ${name} protocol's code")
  set(${out_sources} ${${out_sources}} ${header} ${code} PARENT_SCOPE)
endfunction()

set(WAYLAND_PROTOCOL_SOURCES)
orvanel_wayland_protocol(${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml xdg-shell WAYLAND_PROTOCOL_SOURCES)
orvanel_wayland_protocol(
  ${WAYLAND_PROTOCOLS_DIR}/unstable/keyboard-shortcuts-inhibit/keyboard-shortcuts-inhibit-unstable-v1.xml
  keyboard-shortcuts-inhibit-unstable-v1 WAYLAND_PROTOCOL_SOURCES)
set(THIRD_PARTY_PROTOCOLS ${CMAKE_SOURCE_DIR}/third_party/wayland-protocols)
orvanel_wayland_protocol(${THIRD_PARTY_PROTOCOLS}/wlr-layer-shell-unstable-v1.xml wlr-layer-shell-unstable-v1
                         WAYLAND_PROTOCOL_SOURCES)
add_library(win16_wayland_protocols STATIC ${WAYLAND_PROTOCOL_SOURCES})
target_include_directories(win16_wayland_protocols PUBLIC ${WAYLAND_GENERATED})
target_link_libraries(win16_wayland_protocols PUBLIC PkgConfig::WAYLAND)

# The tests' own input and overlay clients speak these too.
set(WAYLAND_TEST_PROTOCOL_SOURCES)
orvanel_wayland_protocol(${THIRD_PARTY_PROTOCOLS}/virtual-keyboard-unstable-v1.xml virtual-keyboard-unstable-v1
                         WAYLAND_TEST_PROTOCOL_SOURCES)
orvanel_wayland_protocol(${THIRD_PARTY_PROTOCOLS}/wlr-virtual-pointer-unstable-v1.xml wlr-virtual-pointer-unstable-v1
                         WAYLAND_TEST_PROTOCOL_SOURCES)
add_library(orvanel_wayland_test_protocols STATIC EXCLUDE_FROM_ALL ${WAYLAND_TEST_PROTOCOL_SOURCES})
target_link_libraries(orvanel_wayland_test_protocols PUBLIC win16_wayland_protocols)

file(GLOB WAYLAND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/display/wayland_*.cpp)
target_sources(win16_display PRIVATE ${WAYLAND_SOURCES})
target_link_libraries(win16_display PUBLIC win16_wayland_protocols)
target_compile_definitions(win16_display PUBLIC WIN16_HAVE_WAYLAND=1)
