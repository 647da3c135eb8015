# What users install: from a native build a Debian package, from a Windows build a zip.
# `cpack` in the build tree makes them; scripts/package runs it for both.
set(CPACK_PACKAGE_NAME ${msw_product_id})
set(CPACK_PACKAGE_VENDOR "${MSW_DEVELOPER_NAME}")
set(CPACK_PACKAGE_CONTACT
    "${PROJECT_NAME} maintainers <maintainers@users.noreply.c-seed-0d9b4883.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${MSW_SUMMARY_LOWER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_SOURCE_DIR}/dist")

if(WIN32)
  # The exe as the build made it, with a page for Windows users and the licence, in one folder.
  # Windows' Notepad before 2018 shows a file with Unix line ends as one line.
  set(windows_readme "${CMAKE_BINARY_DIR}/packaging/README.txt")
  file(READ "${PROJECT_SOURCE_DIR}/resources/windows-readme.txt.in" readme_text)
  string(CONFIGURE "${readme_text}" readme_text @ONLY)
  string(REPLACE "\n" "\r\n" readme_text "${readme_text}")
  file(WRITE "${windows_readme}" "${readme_text}")
  install(FILES "${windows_readme}" DESTINATION .)
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION . RENAME LICENSE.txt)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR}")
else()
  include(GNUInstallDirs)
  set(doc_dir "${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME}")
  install(FILES "${PROJECT_SOURCE_DIR}/resources/debian/copyright" DESTINATION "${doc_dir}")

  # Debian keeps the changelog and the manual page compressed, without a time stamp.
  find_program(MSW_GZIP gzip REQUIRED)
  set(compressed)
  set(man_page "${PROJECT_NAME}.1")
  foreach(pair "${PROJECT_SOURCE_DIR}/resources/debian/changelog|changelog.Debian.gz"
               "${MSW_GENERATED_DIR}/${man_page}|${man_page}.gz")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 output)
    add_custom_command(
      OUTPUT "${CMAKE_BINARY_DIR}/packaging/${output}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/packaging"
      COMMAND "${MSW_GZIP}" -9nc "${source}" > "${CMAKE_BINARY_DIR}/packaging/${output}"
      DEPENDS "${source}")
    list(APPEND compressed "${CMAKE_BINARY_DIR}/packaging/${output}")
  endforeach()
  add_custom_target(msw_packaging_files ALL DEPENDS ${compressed})
  install(FILES "${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz" DESTINATION "${doc_dir}")
  install(FILES "${CMAKE_BINARY_DIR}/packaging/${man_page}.gz"
          DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  # The package's name as a command (program/CMakeLists.txt) has the same page.
  install(CODE "file(CREATE_LINK ${man_page}.gz
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1/${msw_product_id}.1.gz\"
    SYMBOLIC)")

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The long description; its first line, the synopsis, is the summary above. A paragraph in
  # short lines, then the keys, one a line (indented: shown as they are).
  msw_wrap(description 76 "${PROJECT_NAME} ${MSW_DESCRIPTION}")
  string(APPEND description "\n")
  foreach(key IN LISTS MSW_KEYS)
    msw_wrap(key 72 "${key}")
    string(REPLACE "\n" "\n   " key "${key}")
    string(APPEND description "\n * ${key}")
  endforeach()
  # CPack strips the last line: a line break keeps the last key's indent.
  string(APPEND description "\n")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${description}")
  # The libraries come from what the binary links, not from a hand-kept list.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

include(CPack)
