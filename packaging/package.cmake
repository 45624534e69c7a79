# The .deb (scripts/package.sh makes it): what packaging/CMakeLists.txt
# installs, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_CONTACT "Velmora maintainers <maintainers@velmora.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "drive an 8-channel servo controller board over a serial line")
# Lines of the long description as apt shows them: CPack indents each one.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Eight sliders move the servos live; a record table holds motion sequences,"
       "built by hand or recorded from slider moves, played once or in a loop, saved"
       "as .vlm files and stored in the board's EEPROM. The interface is Polish."
       "The virtual board velmora-sim stands in for a real one.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELMORA_WEB_ADDRESS})
# The libraries come from what the programs link. Qt's platform plugins are
# loaded, not linked, and the window cannot open without them; Qt's own texts
# (file dialogs, standard buttons) are Polish only with its translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
include(CPack)
