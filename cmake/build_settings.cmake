# Reads config/ads.ini (KEY=VALUE lines) and writes generated/build_settings.hpp.
file(STRINGS "${CMAKE_SOURCE_DIR}/config/ads.ini" _grisk_settings REGEX "^[A-Z_]+=")
foreach(_line IN LISTS _grisk_settings)
  string(REGEX MATCH "^([A-Z_]+)=(.*)$" _ "${_line}")
  set(GRISK_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
# CMake's regular expressions have no counted repetition: check the length apart.
string(LENGTH "${GRISK_INTERSTITIAL_AD_UNIT_ID}" _grisk_unit_len)
string(LENGTH "${GRISK_GAME_ID}" _grisk_game_len)
if(NOT GRISK_INTERSTITIAL_AD_UNIT_ID MATCHES "^[0-9a-fA-F]+$" OR NOT _grisk_unit_len EQUAL 32)
  message(FATAL_ERROR "config/ads.ini: INTERSTITIAL_AD_UNIT_ID must be 32 hexadecimal digits")
endif()
if(NOT GRISK_GAME_ID MATCHES "^[0-9]+$" OR NOT _grisk_game_len EQUAL 7)
  message(FATAL_ERROR "config/ads.ini: GAME_ID must be 7 decimal digits")
endif()
configure_file("${CMAKE_SOURCE_DIR}/cmake/build_settings.hpp.in"
               "${CMAKE_BINARY_DIR}/generated/build_settings.hpp" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/config/ads.ini")
