# Every outside library the project links, found once here.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)  # crc32 of the bundle container (zlib1g-dev, which libzip-dev pulls in too)
find_package(Boost 1.74 REQUIRED)
pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LZMA REQUIRED IMPORTED_TARGET liblzma)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)  # JPEG in; stb keeps PNG

# lua-cjson and LPeg: static Lua 5.1 archives linked straight into the LuaJIT state.
find_library(LUA_CJSON_LIB NAMES liblua5.1-cjson.a REQUIRED)
find_library(LUA_LPEG_LIB NAMES liblua5.1-lpeg.a REQUIRED)
add_library(zelmora_lua_natives INTERFACE)
target_link_libraries(zelmora_lua_natives INTERFACE ${LUA_CJSON_LIB} ${LUA_LPEG_LIB} PkgConfig::LUAJIT)

# Recast/Detour ship no CMake config or pkg-config file.
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  find_library(RECAST_${lib}_LIB NAMES ${lib} REQUIRED)
endforeach()
add_library(zelmora_recast INTERFACE)
target_include_directories(zelmora_recast INTERFACE ${RECAST_INCLUDE_DIR}/recastnavigation)
target_link_libraries(zelmora_recast INTERFACE ${RECAST_Recast_LIB} ${RECAST_Detour_LIB}
                      ${RECAST_DetourCrowd_LIB} ${RECAST_DetourTileCache_LIB})

find_path(STB_INCLUDE_DIR stb/stb_image.h REQUIRED)

if(ZELMORA_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(ZELMORA_BENCH AND NOT ZELMORA_FUZZ AND NOT ZELMORA_SANITIZE)
  find_package(benchmark REQUIRED)
endif()
