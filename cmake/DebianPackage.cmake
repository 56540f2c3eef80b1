# The Debian package of the Linux program, made by `cpack` in the build folder (scripts/package-debian.sh).
install(TARGETS vardex RUNTIME DESTINATION bin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vardex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Vardex developers <developers@vardex.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps every Remote Desktop server in one window")
# The long description; CPack puts the summary above it.
set(CPACK_PACKAGE_DESCRIPTION "Vardex keeps the Remote Desktop servers you administer in one window:
address, port, account, password, remark and group. It filters, searches
and reorders the list, shows which servers answer, and opens a session to
any of them in one action, with FreeRDP.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vardex.example/")
# The libraries the program links (Qt 6 Widgets, OpenSSL's libcrypto) come from dpkg-shlibdeps;
# Qt's platform plugins it loads at run time are a package of their own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "freerdp2-x11 | freerdp3-x11, fonts-wqy-microhei, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
# Folders the system owns already keep their modes; files get the usual ones.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
