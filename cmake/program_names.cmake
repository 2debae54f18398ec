# The names of the saver's settings as the program holds them, read from its resource script and
# its settings header, for what is made at build time without its compiled resources: the man
# pages and the demo's settings file.
get_filename_component(ORVANEL_NAMES_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
# The value that `pattern` (whose one group is the value) finds on a line of `file`.
function(orvanel_program_name file pattern out)
  file(STRINGS ${ORVANEL_NAMES_ROOT}/${file} line REGEX "${pattern}")
  string(REGEX REPLACE "${pattern}.*" "\\1" value "${line}")
  if(value STREQUAL "" OR value STREQUAL line)
    message(FATAL_ERROR "${file} holds no line like ${pattern}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# A string of the resource script's string table, by its id.
macro(orvanel_string_resource id out)
  orvanel_program_name(resources/orvanel.rc "^[ \t]*${id}[ \t]*,[ \t]*\"([^\"]*)\"" ${out})
endmacro()

# A definition of the settings header, its quotes taken off.
macro(orvanel_settings_define name out)
  orvanel_program_name(src/settings/settings.h "^#define ${name} +\"?([^\" ]*)\"?" ${out})
endmacro()

orvanel_string_resource(IDS_SAVERSECTION ORVANEL_SAVER_SECTION)
orvanel_string_resource(IDS_SHAREDSECTION ORVANEL_SHARED_SECTION)
orvanel_string_resource(IDS_SETTINGSFILE ORVANEL_SETTINGS_FILE)
orvanel_string_resource(IDS_PROTECTEDKEY ORVANEL_PROTECTED_KEY)
orvanel_string_resource(IDS_PASSWORDKEY ORVANEL_PASSWORD_KEY)
orvanel_settings_define(SPEED_KEY ORVANEL_SPEED_KEY)
orvanel_settings_define(BITMAP_COUNT ORVANEL_LIST_SIZE)
orvanel_settings_define(BITMAP_KEY_FORMAT ORVANEL_LIST_KEY_FORMAT)
# The first and last keys of the list, as a page names them.
string(REPLACE "%d" "1" ORVANEL_FIRST_LIST_KEY "${ORVANEL_LIST_KEY_FORMAT}")
string(REPLACE "%d" "${ORVANEL_LIST_SIZE}" ORVANEL_LAST_LIST_KEY "${ORVANEL_LIST_KEY_FORMAT}")
# What a program made without the resources is compiled with to name them.
set(ORVANEL_SETTINGS_NAME_DEFINITIONS ORVANEL_SAVER_SECTION="${ORVANEL_SAVER_SECTION}"
    ORVANEL_SETTINGS_FILE="${ORVANEL_SETTINGS_FILE}" ORVANEL_PROTECTED_KEY="${ORVANEL_PROTECTED_KEY}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORVANEL_NAMES_ROOT}/resources/orvanel.rc
             ${ORVANEL_NAMES_ROOT}/src/settings/settings.h)
