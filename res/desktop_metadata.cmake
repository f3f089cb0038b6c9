# What the desktop entry and the AppStream metainfo say beyond the version:
# the application's id, its web home, the date of the release and the size
# of the screenshot.

# The reverse-DNS id the desktop entry and the metainfo are installed
# under. The domain is a placeholder until the project has a web home.
set(KELVANE_APP_ID "example.kelvane.kelvane")
set(KELVANE_HOMEPAGE "https://kelvane.example/")

# The release date is the date of the newest entry of debian/changelog,
# which the packages are built from.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog KELVANE_CHANGELOG_TRAILERS REGEX "^ -- ")
list(GET KELVANE_CHANGELOG_TRAILERS 0 KELVANE_CHANGELOG_TRAILER)
if(NOT KELVANE_CHANGELOG_TRAILER MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "no date in debian/changelog: ${KELVANE_CHANGELOG_TRAILER}")
endif()
set(KELVANE_DAY ${CMAKE_MATCH_1})
set(KELVANE_YEAR ${CMAKE_MATCH_3})
set(KELVANE_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND KELVANE_MONTHS ${CMAKE_MATCH_2} KELVANE_MONTH)
math(EXPR KELVANE_MONTH "${KELVANE_MONTH} + 1")
if(KELVANE_MONTH LESS 10)
  set(KELVANE_MONTH "0${KELVANE_MONTH}")
endif()
if(KELVANE_DAY LESS 10)
  set(KELVANE_DAY "0${KELVANE_DAY}")
endif()
set(KELVANE_RELEASE_DATE "${KELVANE_YEAR}-${KELVANE_MONTH}-${KELVANE_DAY}")

# The screenshot's width and height, from its PNG header.
file(READ ${PROJECT_SOURCE_DIR}/res/screenshots/dialog.png KELVANE_PNG_SIZE OFFSET 16 LIMIT 8 HEX)
string(SUBSTRING ${KELVANE_PNG_SIZE} 0 8 KELVANE_PNG_WIDTH)
string(SUBSTRING ${KELVANE_PNG_SIZE} 8 8 KELVANE_PNG_HEIGHT)
math(EXPR KELVANE_SCREENSHOT_WIDTH "0x${KELVANE_PNG_WIDTH}")
math(EXPR KELVANE_SCREENSHOT_HEIGHT "0x${KELVANE_PNG_HEIGHT}")
