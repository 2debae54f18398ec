# Shell scripts that run the real binary as a user would, one test a script, or one a variant
# where the script has a "# variants: A B" line (the variant is its third argument). Each gets the
# binary, a work directory of its own under OUT and then EXTRA; it skips (77) where what it needs
# is not installed.
function(orvanel_script_tests DIR LABEL OUT TIMEOUT EXTRA)
  file(GLOB scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${DIR}/*_test.sh)
  foreach(script ${scripts})
    get_filename_component(test_name ${script} NAME_WE)
    file(STRINGS ${script} variants REGEX "^# variants:")
    string(REGEX REPLACE "^# variants:" "" variants "${variants}")
    separate_arguments(variants)
    if(NOT variants)
      set(variants "-")
    endif()
    foreach(variant ${variants})
      set(name ${test_name})
      if(NOT variant STREQUAL "-")
        set(name ${test_name}.${variant})
      endif()
      add_test(NAME ${name} COMMAND bash ${script} $<TARGET_FILE:orvanel> ${OUT}/${name} ${variant} ${EXTRA})
      set_tests_properties(${name} PROPERTIES LABELS ${LABEL} SKIP_RETURN_CODE 77 TIMEOUT ${TIMEOUT})
    endforeach()
  endforeach()
endfunction()
