# Every outside library comes from Debian's packages (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
# Bullet's own CMake config is unusable on Debian; pkg-config gives a working target.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_package(nlohmann_json 3 REQUIRED)
find_package(CLI11 REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(Threads REQUIRED)
if(BK_TESTS)
    find_package(GTest REQUIRED)
endif()
if(BK_BENCH)
    find_package(benchmark REQUIRED)
endif()
if(BK_FRONTEND)
    find_package(SDL2 REQUIRED)
    pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
    # libstb-dev ships the implementations in libstb.so: no *_IMPLEMENTATION defines.
    pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
    # Debian's static libimgui.a carries the SDL2 and OpenGL3 backends.
    pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
endif()
