# What users read about the program before they run it, written once: the desktop entry, the
# manual page, the Debian package and the AppStream metainfo take these, each in its own markup.

# The catalogue's name for the program: a reverse domain name, as software centres want it. The
# project has no domain of its own yet; example.org is reserved and points at nobody else's.
# Once published it stays: software centres key ratings and updates by it.
set(MSW_APPSTREAM_ID "org.example.${msw_product_id}")
# The project's public address, and where the repository's files are served from (catalogues
# download the screenshot from there). None is public yet: a reserved name, which can never be
# someone else's server. Set both when the project is published.
set(MSW_HOMEPAGE_URL "https://mswatchet.example")
set(MSW_FILES_URL "${MSW_HOMEPAGE_URL}/raw/main")

set(MSW_DEVELOPER_NAME "The ${PROJECT_NAME} developers")
set(MSW_DEVELOPER_ID "org.example")

set(MSW_SUMMARY "Show the colour under the mouse pointer and copy it as hex")
# Follows the program's name.
set(MSW_DESCRIPTION
    "reads the screen under the mouse pointer ten times a second and shows three averages side \
by side: the pixel under the pointer, the 5 x 5 square around it and the 21 x 21 square around \
it, each as a colour panel with its hexadecimal colour (#C86432) and its lightness (L:125, 0 to \
255), and the pointer position in screen pixels.")
# Copying comes first, as users do it: a click alone copies the program's own window, which is
# under the pointer by then.
set(MSW_KEYS "Aim at a colour, press Space to freeze the values, then click a panel to copy its hexadecimal text (Space again unfreezes them)."
             "Ctrl+1, Ctrl+2 and Ctrl+3 copy the 1x1, 5x5 and 20x20 texts without the mouse, Ctrl+C the 1x1 text."
             "An arrow key moves the pointer a pixel, with Shift ten pixels."
             "Click the question mark for the version."
             "Ctrl+Q or Ctrl+W closes the window.")

# The release: its date is the newest entry's of the Debian changelog, so a rebuild says the same.
set(msw_changelog "${PROJECT_SOURCE_DIR}/resources/debian/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${msw_changelog}")
file(STRINGS "${msw_changelog}" msw_changelog_top LIMIT_COUNT 1)
file(STRINGS "${msw_changelog}" msw_changelog_sign REGEX "^ -- " LIMIT_COUNT 1)
if(NOT msw_changelog_top MATCHES "^${msw_product_id} \\(${PROJECT_VERSION}-[0-9]+\\)")
  message(FATAL_ERROR "${msw_changelog}: the newest entry is not for version ${PROJECT_VERSION} "
                      "(${msw_changelog_top}); add one for it")
endif()
if(NOT msw_changelog_sign MATCHES " ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "${msw_changelog}: no date in the newest entry's sign-off line")
endif()
set(msw_day "${CMAKE_MATCH_1}")
set(msw_year "${CMAKE_MATCH_3}")
set(msw_month_abbr Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(msw_month_names January February March April May June July August September October
                    November December)
list(FIND msw_month_abbr "${CMAKE_MATCH_2}" msw_month)
if(msw_month LESS 0)
  message(FATAL_ERROR "${msw_changelog}: '${CMAKE_MATCH_2}' is not a month")
endif()
list(GET msw_month_names ${msw_month} msw_month_name)
math(EXPR msw_month "${msw_month} + 1")
string(LENGTH "${msw_day}" msw_day_digits)
string(LENGTH "${msw_month}" msw_month_digits)
if(msw_day_digits EQUAL 1)
  set(msw_day "0${msw_day}")
endif()
if(msw_month_digits EQUAL 1)
  set(msw_month "0${msw_month}")
endif()
set(MSW_RELEASE_DATE "${msw_year}-${msw_month}-${msw_day}")
set(MSW_RELEASE_MONTH "${msw_month_name} ${msw_year}")

# Words joined into lines of at most `width` characters.
function(msw_wrap out width text)
  string(REPLACE " " ";" words "${text}")
  set(lines "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if("${line}" STREQUAL "")
      set(line "${word}")
    elseif(length GREATER width)
      string(APPEND lines "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  set(${out} "${lines}${line}" PARENT_SCOPE)
endfunction()

# The same texts in the markup of each file.
string(SUBSTRING "${MSW_SUMMARY}" 0 1 msw_first)
string(SUBSTRING "${MSW_SUMMARY}" 1 -1 msw_rest)
string(TOLOWER "${msw_first}" msw_first)
# The manual page's NAME line and the package's synopsis continue a sentence.
set(MSW_SUMMARY_LOWER "${msw_first}${msw_rest}")

function(msw_xml_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
msw_xml_escape(MSW_SUMMARY_XML "${MSW_SUMMARY}")
msw_xml_escape(MSW_DESCRIPTION_XML "${PROJECT_NAME} ${MSW_DESCRIPTION}")
set(MSW_KEYS_XML)
foreach(key IN LISTS MSW_KEYS)
  msw_xml_escape(key "${key}")
  string(APPEND MSW_KEYS_XML "\n      <li>${key}</li>")
endforeach()

# roff fills the lines itself; only a backslash means something inside a line.
string(REPLACE "\\" "\\e" MSW_DESCRIPTION_ROFF "${MSW_DESCRIPTION}")
list(JOIN MSW_KEYS " " MSW_KEYS_ROFF)
string(REPLACE "\\" "\\e" MSW_KEYS_ROFF "${MSW_KEYS_ROFF}")

# The command line's help: the keys as a list, in a C string.
set(MSW_KEYS_C)
foreach(key IN LISTS MSW_KEYS)
  msw_wrap(key 74 "${key}")
  string(REPLACE "\\" "\\\\" key "${key}")
  string(REPLACE "\"" "\\\"" key "${key}")
  string(REPLACE "\n" "\\n    " key "${key}")
  string(APPEND MSW_KEYS_C "  - ${key}\\n")
endforeach()
