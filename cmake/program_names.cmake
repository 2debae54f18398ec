# The names of the saver's settings as the program holds them, read from its resource script and
# its settings header, for what is made at build time without its compiled resources: the man
# pages and the demo's settings file.
get_filename_component(ORVANEL_NAMES_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
function(orvanel_string_resource id out)
  file(STRINGS ${ORVANEL_NAMES_ROOT}/resources/orvanel.rc line REGEX "^[ \t]*${id}[ \t]*,")
  string(REGEX REPLACE "^[ \t]*${id}[ \t]*,[ \t]*\"([^\"]*)\".*" "\\1" value "${line}")
  if(value STREQUAL "" OR value STREQUAL line)
    message(FATAL_ERROR "resources/orvanel.rc holds no string ${id}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(orvanel_settings_define name out)
  file(STRINGS ${ORVANEL_NAMES_ROOT}/src/settings/settings.h line REGEX "^#define ${name} ")
  string(REGEX REPLACE "^#define ${name} +\"?([^\" ]*)\"?.*" "\\1" value "${line}")
  if(value STREQUAL "" OR value STREQUAL line)
    message(FATAL_ERROR "src/settings/settings.h defines no ${name}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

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
