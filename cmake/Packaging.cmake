# Installing the suite as desktop software and packing it for Debian.
#
# `cmake --install` puts the four programs (install rule in qw_program) under
# bin/ and, from packaging/, their desktop entries, hicolor icons, AppStream
# metainfo and the MIME type of a station's history file under share/.
# `cpack -G DEB` packs the same tree under /usr with the Debian documents
# (copyright, changelog, lintian overrides), which only the package carries.
# Included at the end of the top-level CMakeLists.txt.

set(QW_VENDOR "Quellwerk")
# The project's license as an SPDX expression; packaging/debian/copyright holds
# its text and changes with it. No licence has been granted yet: all rights
# stay with the vendor until one is chosen.
set(QW_PROJECT_LICENSE "LicenseRef-proprietary")
# The AppStream files themselves, free to copy as metadata should be.
set(QW_METADATA_LICENSE "FSFAP")
# Date of the release QW_PROGRAM_VERSION names, for the metainfo and the changelog.
set(QW_RELEASE_DATE "2026-12-21")
set(QW_DEB_PACKAGE "quellwerk")
set(QW_DEB_MAINTAINER "Quellwerk maintainers <maintainers@users.noreply.c-seed-c82f10b5.example>"
  CACHE STRING "Maintainer field of the Debian package")

add_subdirectory(packaging)

set(CPACK_PACKAGE_NAME ${QW_DEB_PACKAGE})
set(CPACK_PACKAGE_VENDOR ${QW_VENDOR})
set(CPACK_PACKAGE_VERSION ${QW_PROGRAM_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "German desktop suite for a private weather archive")
# Debian wants the lines of the long description at most 80 characters wide.
set(CPACK_PACKAGE_DESCRIPTION [=[
Quellwerk keeps daily weather observations as one plain-text file per year
in a folder of your choice. Four programs with a German user interface share
the archive:
 - Nimbar shows a month as a chart or a table, edits days, finds minima,
   maxima and sums over a period and prints months;
 - Brisko imports the interval log history.dat of a home weather station;
 - Tabulo imports daily values from CSV and other delimited text files;
 - Stavio checks, corrects and merges the month files of a multi-sensor
   station and exports them into the archive.
The importers also run their exports from the command line, without a window.]=])
set(CPACK_PACKAGE_CONTACT "${QW_DEB_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Everything `cmake --install` installs, and the component that only the
# package carries.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QW_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (file dialogs, the command-line parser's errors, standard
# buttons) come from its translations; without them they would be English.
# The desktop's own file dialogs come through a platform theme: GTK's on GNOME
# and the other GTK desktops, the desktop portal's on KDE Plasma.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "qt6-translations-l10n, qt6-gtk-platformtheme, qt6-xdgdesktopportal-platformtheme")
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
set(CPACK_GENERATOR "DEB")

include(CPack)
