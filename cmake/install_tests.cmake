# Tests of what ships beside the saver: the photo importer (label import) and the installed files
# and the Debian package (label install).
if(TARGET orvanel-import)
  find_package(ZLIB REQUIRED)  # the tests' decompression bombs
  file(GLOB IMPORT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/import/*_test.cpp)
  foreach(test_source ${IMPORT_TESTS})
    get_filename_component(test_name ${test_source} NAME_WE)
    add_executable(${test_name} ${test_source})
    target_include_directories(${test_name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${test_name} PRIVATE orvanel_test_support GTest::gtest_main ZLIB::ZLIB)
    target_compile_definitions(${test_name} PRIVATE ORVANEL_IMPORT_BINARY="$<TARGET_FILE:orvanel-import>")
    target_compile_options(${test_name} PRIVATE ${ORVANEL_WARNINGS})
    add_dependencies(${test_name} orvanel-import)
    gtest_discover_tests(${test_name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS import)
  endforeach()
endif()

# The staging install is read from this build; the package is built from a Release build of its
# own beside it (kept, so that a second run only rebuilds what changed).
add_test(NAME installed_files
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/installed_files_test.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}
          ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/install-test/files)
set_tests_properties(installed_files PROPERTIES LABELS install TIMEOUT 120)
add_test(NAME deb_package
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/deb_package_test.sh ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND}
          ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/install-test/package ${PROJECT_VERSION})
set_tests_properties(deb_package PROPERTIES LABELS install TIMEOUT 1500)
if(TARGET orvanel-import)
  add_test(NAME import_on_xvfb
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/import/import_on_xvfb_test.sh $<TARGET_FILE:orvanel-import>
            ${CMAKE_BINARY_DIR}/import-test/xvfb)
  set_tests_properties(import_on_xvfb PROPERTIES LABELS import SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
