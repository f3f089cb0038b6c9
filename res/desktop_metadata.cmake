# What the desktop entry and the AppStream metainfo say beyond the version:
# the application's id and the date of the release.

# The reverse-DNS id the desktop entry and the metainfo are installed
# under. The domain is a placeholder until the project has a web home; the
# metainfo names no home page and no screenshot until then, since AppStream
# takes a screenshot only from a web address.
set(KELVANE_APP_ID "example.kelvane.kelvane")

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

