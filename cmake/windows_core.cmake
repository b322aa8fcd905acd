# What the Windows build of the core takes from the build machine: GoogleTest built from
# Debian's source, and the header-only CLI11 and nlohmann-json from /usr/include. That folder
# comes after mingw's own headers (-idirafter), so that no glibc header stands in for one.
set(ORVANTIS_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source to build for Windows")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${ORVANTIS_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Its CMake names the targets GTest::gtest and GTest::gtest_main, as find_package does.
include(GoogleTest)

foreach(target CLI11::CLI11 nlohmann_json::nlohmann_json)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_COMPILE_OPTIONS "-idirafter;/usr/include")
endforeach()

# Windows 10 and later; the wide-character API throughout.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE)
# mingw's g++ 12 warns of overlapping copies inside std::string concatenation at -O2 where
# there are none (GCC bug 105329).
add_compile_options(-Wno-restrict)
# No mingw runtime DLLs to ship or to find under Wine.
add_link_options(-static)
