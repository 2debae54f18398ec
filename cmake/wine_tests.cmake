# The Windows build (orvanel.scr, cross-compiled with MinGW-w64 from the same sources) and its
# tests under Wine on a private X server (CTest label "wine"). Included by the top CMakeLists.
# Without MinGW-w64 nothing is built; without wine or Xvfb the tests report themselves skipped.

# The preview's downscale is plain C++: its test runs on the host, with or without MinGW-w64.
if(ORVANEL_TESTS)
  add_executable(area_scale_test tests/wine/area_scale_test.cpp win32/area_scale.cpp)
  target_link_libraries(area_scale_test PRIVATE GTest::gtest_main)
  target_compile_options(area_scale_test PRIVATE ${ORVANEL_WARNINGS})
  gtest_discover_tests(area_scale_test DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS wine)
endif()

find_program(ORVANEL_MINGW_CXX x86_64-w64-mingw32-g++)
if(NOT ORVANEL_MINGW_CXX)
  message(STATUS "x86_64-w64-mingw32-g++ not found: orvanel.scr is not built")
  return()
endif()

include(ExternalProject)
set(ORVANEL_WIN32_DIR ${CMAKE_BINARY_DIR}/win32)
# Configured as the README's standalone build is (the same toolchain file, the artwork drawn by
# the win32 project's own host step), so that the tested build is the documented one.
ExternalProject_Add(orvanel_scr
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/win32
  BINARY_DIR ${ORVANEL_WIN32_DIR}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/win32/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DORVANEL_ARTWORK_DIR=
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${ORVANEL_WIN32_DIR}/orvanel.scr ${ORVANEL_WIN32_DIR}/win16_smoke.exe ${ORVANEL_WIN32_DIR}/win16_covers.exe
                   ${ORVANEL_WIN32_DIR}/win16_preview_host.exe ${ORVANEL_WIN32_DIR}/orvanel-setup.exe
  USES_TERMINAL_BUILD ON)

if(ORVANEL_TESTS)
  find_package(Python3 COMPONENTS Interpreter)
  if(NOT Python3_Interpreter_FOUND)
    message(STATUS "python3 not found: the Wine tests are not added")
    return()
  endif()
  foreach(wine_test saver_picture saver_password configure instances layer monitors preview pictures passwords installer)
    add_test(NAME wine_${wine_test}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/wine/${wine_test}.py
        --scr ${ORVANEL_WIN32_DIR}/orvanel.scr
        --smoke ${ORVANEL_WIN32_DIR}/win16_smoke.exe
        --covers ${ORVANEL_WIN32_DIR}/win16_covers.exe
        --host ${ORVANEL_WIN32_DIR}/win16_preview_host.exe
        --setup ${ORVANEL_WIN32_DIR}/orvanel-setup.exe
        --demo ${ORVANEL_WIN32_DIR}/demo
        --orvanel $<TARGET_FILE:orvanel>
        --artwork ${ORVANEL_WIN32_DIR}/artwork
        --work ${CMAKE_BINARY_DIR}/wine)
    # One Wine prefix for all: its instance mutex and the per-user settings file are shared, so
    # the tests take turns.
    set_tests_properties(wine_${wine_test} PROPERTIES
      LABELS wine SKIP_RETURN_CODE 77 RESOURCE_LOCK orvanel_wine_prefix TIMEOUT 900)
  endforeach()
endif()

if(ORVANEL_TESTS AND Python3_Interpreter_FOUND)
  # The README's standalone build command, in a copy of the tracked files.
  add_test(NAME wine_standalone_build
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/wine/standalone_build.py
      --source ${CMAKE_SOURCE_DIR} --work ${CMAKE_BINARY_DIR}/standalone-build)
  set_tests_properties(wine_standalone_build PROPERTIES LABELS wine SKIP_RETURN_CODE 77 TIMEOUT 1800)
endif()
