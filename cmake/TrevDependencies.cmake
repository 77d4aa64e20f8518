# Every outside library the tree uses, found once and named as a target.
# Libraries link these names; no folder calls find_package on its own.

find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(EXPAT REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(pugixml REQUIRED)
find_package(utf8cpp REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem system thread regex)

pkg_check_modules(TREV_MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(TREV_YAJL REQUIRED IMPORTED_TARGET yajl)
pkg_check_modules(TREV_CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
pkg_check_modules(TREV_LAPACKE REQUIRED IMPORTED_TARGET lapacke)

add_library(Trev::minizip ALIAS PkgConfig::TREV_MINIZIP)
add_library(Trev::yajl ALIAS PkgConfig::TREV_YAJL)
add_library(Trev::cryptopp ALIAS PkgConfig::TREV_CRYPTOPP)
# The one library that wraps Crypto++ keeps it out of its public headers, so it takes the objects it
# uses from the static archive, hidden, and drops what none of them reaches: a program then neither
# loads the whole shared Crypto++ nor resolves its tens of thousands of symbols at start-up.
# clang leaves the classes the Crypto++ headers declare as instantiated in the library to the library; their
# copies in the archive are weak, a weak reference pulls no member out of an archive, and the DSA key's
# virtual functions would be called through empty thunks. clang builds link the shared library instead.
find_library(TREV_CRYPTOPP_ARCHIVE NAMES libcrypto++.a HINTS ${TREV_CRYPTOPP_LIBDIR} NO_DEFAULT_PATH)
if(TREV_CRYPTOPP_ARCHIVE AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_library(Trev::cryptopp_private INTERFACE IMPORTED)
  set_target_properties(Trev::cryptopp_private PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${TREV_CRYPTOPP_INCLUDE_DIRS}"
    INTERFACE_COMPILE_DEFINITIONS TREV_CRYPTOPP_HIDDEN=1
    INTERFACE_LINK_LIBRARIES "${TREV_CRYPTOPP_ARCHIVE}"
    INTERFACE_LINK_OPTIONS "LINKER:--exclude-libs,libcrypto++.a;LINKER:--gc-sections")
else()
  add_library(Trev::cryptopp_private ALIAS PkgConfig::TREV_CRYPTOPP)
endif()
add_library(Trev::lapacke ALIAS PkgConfig::TREV_LAPACKE)
add_library(Trev::utf8cpp ALIAS utf8cpp)

find_library(TREV_LODEPNG_LIBRARY lodepng REQUIRED)
add_library(Trev::lodepng UNKNOWN IMPORTED)
set_target_properties(Trev::lodepng PROPERTIES IMPORTED_LOCATION ${TREV_LODEPNG_LIBRARY})

# Clipper serves the polygon-boolean tests and benchmark as an independent
# reference only; no library links it.
find_library(TREV_POLYCLIPPING_LIBRARY polyclipping REQUIRED)
add_library(Trev::polyclipping UNKNOWN IMPORTED)
set_target_properties(Trev::polyclipping PROPERTIES IMPORTED_LOCATION ${TREV_POLYCLIPPING_LIBRARY})

# OpenGL and Qt are only looked for by the folders that draw or show a window.
# GLX on X11 makes or adopts the contexts on Linux (OpenGL::GLX, X11::X11); a current EGL context is
# adopted too (OpenGL::EGL).
macro(trev_find_opengl)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX EGL)
  find_package(GLEW REQUIRED)
  find_package(X11 REQUIRED)
endmacro()

macro(trev_find_qt)
  set(CMAKE_AUTOMOC ON)
  set(CMAKE_AUTORCC ON)
  find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Qml Quick QuickControls2 Network Test)
endmacro()
