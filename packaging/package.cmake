# The Debian package, made by CPack from the install rules: orvantis_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvantis)
set(CPACK_PACKAGE_VENDOR "The ORVANTIS developers")
set(CPACK_PACKAGE_CONTACT "ORVANTIS maintainers <maintainers@orvantis.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control and configuration tool for the ZARQ voice controller")
set(CPACK_PACKAGE_DESCRIPTION [=[
ORVANTIS talks to a ZARQ sixteen-input voice controller over a serial line
or an RS-485 adapter. It finds the device's baud rate by itself, sends
playback and work-control commands in the device's plain frame protocol or
in Modbus RTU, shows every request and reply in hexadecimal, and reads and
writes the configuration stored in the device.

The package also holds zarqctl, the device from the command line for
scripts and for commissioning many units, and zarq-sim, a simulated device
on a pseudo-terminal, for trying the tool without hardware.]=])
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries from dpkg-shlibdeps (libqt6svg6 among them, which also holds the SVG icon engine
# the window loads). Not linked, so named here: a face for the dialogs' "宋体".
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-uming | fonts-wqy-microhei")
# Qt's own Chinese texts for its standard buttons and dialogs; without them those stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
