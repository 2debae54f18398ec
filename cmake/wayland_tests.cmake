# Scripts that run the real binary on real Wayland compositors (sway headless, weston and kwin
# nested in an Xvfb of their own), each starting its own compositor with a private runtime
# directory. A script's "# variants: A B" line runs it once per word (its third argument). They
# skip (77) where a compositor is not installed.
if(TARGET orvanel_wayland_test_protocols)
  add_executable(wl_input tests/wayland/wl_input.c)
  target_link_libraries(wl_input PRIVATE orvanel_wayland_test_protocols PkgConfig::WAYLAND)
  set(WL_INPUT $<TARGET_FILE:wl_input>)
else()
  set(WL_INPUT none)
endif()
orvanel_script_tests(tests/wayland wayland ${CMAKE_BINARY_DIR}/wayland 240 ${WL_INPUT})
