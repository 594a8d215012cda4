#!/usr/bin/env bash
# The C and C++ libraries of the browser build, compiled with emscripten from Debian's source
# packages into a cache outside the repository. Sourced by scripts/web; `web_libs_ensure` builds
# what is missing and prints the prefix (include/, lib/) on its last line.
#
# Each library has a recipe (a function below). A library is rebuilt when its stamp is missing or
# names another recipe (the function's text, the flags and the emcc version); otherwise it is used
# as it is. The cache is $FPSGAME_WEB_CACHE, else $XDG_CACHE_HOME/fpsgame-web, else
# ~/.cache/fpsgame-web. Every library is compiled with -pthread, as the game is.

WEB_CACHE=${FPSGAME_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/fpsgame-web}
WEB_PREFIX=$WEB_CACHE/prefix
WEB_SRC=$WEB_CACHE/src
WEB_JOBS=${WEB_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}  # at most 4, fewer on a smaller machine
WEB_CFLAGS="-O2 -pthread"
# emcc's JavaScript optimiser needs the acorn module: Debian's node-acorn.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Debian's emscripten cache is read-only, so emcc cannot note that its setup was checked and checks
# it again on every call (half a second each): it is checked once here instead.
if [[ -z "${EMCC_SKIP_SANITY_CHECK:-}" ]]; then
  emcc --check >/dev/null 2>&1 || { printf '[web-libs] emcc fails its own check (emcc --check)\n' >&2; return 1; }
  export EMCC_SKIP_SANITY_CHECK=1
fi
# What SDL2's configure finds with this emcc (its checks run emcc once each, minutes in all).
WEB_SDL2_CHECKS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/web-sdl2-checks.cmake

# The libraries, in build order (SDL2 first: SDL2_ttf, SDL2_image and ImGui's backend use it).
WEB_LIBS=(sdl2 freetype sdl2_ttf sdl2_image bullet pcre2 sqlite pugixml imgui stb)

web_note() { printf '[web-libs] %s\n' "$*" >&2; }

# Unpacks Debian's source package PKG into $WEB_SRC and sets SRCDIR to its folder.
web_source() {
  local pkg=$1 dsc
  mkdir -p "$WEB_SRC"
  dsc=$(ls "$WEB_SRC"/"${pkg}"_*.dsc 2>/dev/null | head -n1)
  if [[ -z "$dsc" ]]; then
    web_note "downloading the source of $pkg (apt-get source)"
    (cd "$WEB_SRC" && apt-get source -q --download-only "$pkg" >/dev/null) || { web_note "apt-get source $pkg failed"; return 1; }
    dsc=$(ls "$WEB_SRC"/"${pkg}"_*.dsc | head -n1)
  fi
  SRCDIR=$WEB_CACHE/unpacked/$pkg
  if [[ ! -d "$SRCDIR" ]]; then
    mkdir -p "$WEB_CACHE/unpacked"
    local tmp=$WEB_CACHE/unpacked/.$pkg.tmp
    rm -rf "$tmp"
    dpkg-source --no-check -x "$dsc" "$tmp" >/dev/null || { web_note "dpkg-source -x $dsc failed"; return 1; }
    mv "$tmp" "$SRCDIR"
  fi
}

# Compiles the files given on standard input (one a line) with emcc and FLAGS into lib/NAME.a.
web_compile_archive() {
  local name=$1; shift
  local objdir=$WEB_CACHE/obj/$name
  rm -rf "$objdir"; mkdir -p "$objdir" "$WEB_PREFIX/lib" "$WEB_PREFIX/include"
  local flags="$WEB_CFLAGS $*"
  # One object per source, named after its path so that equal base names do not collide.
  xargs -P "$WEB_JOBS" -I{} sh -c 'f="$1"; o="$2/$(printf %s "$f" | tr / _).o"; case "$f" in *.c) c=emcc;; *) c=em++;; esac; $c $3 -c "$f" -o "$o" || exit 255' _ {} "$objdir" "$flags" \
    || { web_note "compiling $name failed"; return 1; }
  rm -f "$WEB_PREFIX/lib/$name.a"
  emar rcs "$WEB_PREFIX/lib/$name.a" "$objdir"/*.o
  rm -rf "$objdir"
}

web_cmake_build() {  # SRC BUILD ARGS...: configure with emcmake, build, install into the prefix
  local src=$1 build=$2; shift 2
  rm -rf "$build"
  emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$WEB_PREFIX" -DCMAKE_PREFIX_PATH="$WEB_PREFIX" -DCMAKE_FIND_ROOT_PATH="$WEB_PREFIX" \
    -DCMAKE_C_FLAGS="$WEB_CFLAGS" -DCMAKE_CXX_FLAGS="$WEB_CFLAGS" "$@" >"$build.log" 2>&1 \
    || { tail -n 30 "$build.log" >&2; web_note "configuring $(basename "$build") failed (log: $build.log)"; return 1; }
  cmake --build "$build" -j "$WEB_JOBS" >>"$build.log" 2>&1 && cmake --install "$build" >>"$build.log" 2>&1 \
    || { tail -n 30 "$build.log" >&2; web_note "building $(basename "$build") failed (log: $build.log)"; return 1; }
  cp "$build/CMakeCache.txt" "$build.cache"  # what its configure found, kept beside its log
  rm -rf "$build"
}

# The results of a configure's checks (from its CMakeCache.txt), as an initial cache for `cmake -C`.
web_check_results() {
  awk '/^\/\/(Have (symbol|include|library|function)|Test) / { what = substr($0, 3); next }
       what != "" && /^[A-Za-z0-9_]+:INTERNAL=/ {
         name = substr($0, 1, index($0, ":") - 1); value = substr($0, index($0, "=") + 1)
         printf "set(%s \"%s\" CACHE INTERNAL \"%s\")\n", name, value, what }
       { what = "" }' "$1"
}

# SDL2's configure runs emcc for each of its 159 checks, which took 17 minutes on two busy cores:
# their results for this emcc and these flags are kept in scripts/web-sdl2-checks.cmake and given
# to the configure. Another emcc or other flags configure in full, and the results are written to
# $WEB_CACHE/sdl2-checks.cmake (copy it over the kept one to keep them).
web_build_sdl2() {
  web_source libsdl2 || return 1
  local key checks=()
  key="# $(emcc --version | head -n1 | grep -o '[0-9][0-9.]*' | tail -n1) $WEB_CFLAGS"
  if [[ "$(head -n1 "$WEB_SDL2_CHECKS" 2>/dev/null)" == "$key" ]]; then
    checks=(-C "$WEB_SDL2_CHECKS")
  else
    web_note "no kept configure results for emcc and flags '${key#\# }': SDL2 configures in full (minutes)"
  fi
  web_cmake_build "$SRCDIR" "$WEB_CACHE/build-sdl2" "${checks[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF || return 1
  if [[ ${#checks[@]} -eq 0 ]]; then
    { echo "$key"; echo "# SDL2's configure results (scripts/web-libs.sh, web_build_sdl2)"; web_check_results "$WEB_CACHE/build-sdl2.cache"; } \
      >"$WEB_CACHE/sdl2-checks.cmake"
  fi
}

web_build_freetype() {
  web_source freetype || return 1
  web_cmake_build "$SRCDIR" "$WEB_CACHE/build-freetype" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

web_build_sdl2_ttf() {  # one C file on FreeType and SDL2
  web_source libsdl2-ttf || return 1
  echo "$SRCDIR/SDL_ttf.c" | web_compile_archive libSDL2_ttf -I"$WEB_PREFIX/include/SDL2" -I"$WEB_PREFIX/include/freetype2" || return 1
  cp "$SRCDIR/SDL_ttf.h" "$WEB_PREFIX/include/SDL2/"
}

web_build_sdl2_image() {  # SVG only (its own rasteriser); the game reads PNG and JPEG with stb_image
  web_source libsdl2-image || return 1
  ls "$SRCDIR"/IMG*.c | grep -v IMG_WIC | web_compile_archive libSDL2_image -DLOAD_SVG -I"$WEB_PREFIX/include/SDL2" -I"$SRCDIR" || return 1
  cp "$SRCDIR/SDL_image.h" "$WEB_PREFIX/include/SDL2/"
}

web_build_bullet() {  # the collision library and its maths; the game uses no dynamics
  web_source bullet || return 1
  find "$SRCDIR/src/LinearMath" -name '*.cpp' | web_compile_archive libLinearMath -I"$SRCDIR/src" || return 1
  find "$SRCDIR/src/BulletCollision" -name '*.cpp' | web_compile_archive libBulletCollision -I"$SRCDIR/src" || return 1
  rm -rf "$WEB_PREFIX/include/bullet"; mkdir -p "$WEB_PREFIX/include/bullet"
  (cd "$SRCDIR/src" && find LinearMath BulletCollision btBulletCollisionCommon.h -name '*.h' -print0 | tar -c --null -T - -f -) \
    | tar -x -C "$WEB_PREFIX/include/bullet" 
}

web_build_pcre2() {
  web_source pcre2 || return 1
  web_cmake_build "$SRCDIR" "$WEB_CACHE/build-pcre2" -DBUILD_SHARED_LIBS=OFF -DPCRE2_BUILD_PCRE2GREP=OFF \
    -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=OFF -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF
}

# The amalgamation is generated on the host (tclsh), then compiled for the browser. Without WAL
# (no shared memory between processes there) and without fsync: in the browser a file is in memory
# until the page copies its folder to IndexedDB, and emscripten's fsync would suspend the game.
web_build_sqlite() {
  web_source sqlite3 || return 1
  if [[ ! -f "$SRCDIR/bld/sqlite3.c" ]]; then
    mkdir -p "$SRCDIR/bld"
    (cd "$SRCDIR/bld" && ../configure --disable-tcl >/dev/null && make sqlite3.c >/dev/null 2>&1) \
      || { web_note "generating sqlite3.c failed (it needs tclsh and a host C compiler)"; return 1; }
  fi
  echo "$SRCDIR/bld/sqlite3.c" | web_compile_archive libsqlite3 -DSQLITE_NO_SYNC -DSQLITE_OMIT_WAL -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=1 || return 1
  cp "$SRCDIR/bld/sqlite3.h" "$WEB_PREFIX/include/"
}

web_build_pugixml() {
  web_source pugixml || return 1
  echo "$SRCDIR/src/pugixml.cpp" | web_compile_archive libpugixml || return 1
  cp "$SRCDIR/src/pugixml.hpp" "$SRCDIR/src/pugiconfig.hpp" "$WEB_PREFIX/include/"
}

web_build_imgui() {  # the core and its SDL2 and OpenGL ES 3 backends
  web_source imgui || return 1
  printf '%s\n' "$SRCDIR"/imgui.cpp "$SRCDIR"/imgui_draw.cpp "$SRCDIR"/imgui_tables.cpp "$SRCDIR"/imgui_widgets.cpp \
    "$SRCDIR"/misc/cpp/imgui_stdlib.cpp "$SRCDIR"/backends/imgui_impl_sdl.cpp "$SRCDIR"/backends/imgui_impl_opengl3.cpp \
    | web_compile_archive libimgui -DIMGUI_IMPL_OPENGL_ES3 -I"$SRCDIR" -I"$WEB_PREFIX/include/SDL2" || return 1
  rm -rf "$WEB_PREFIX/include/imgui"; mkdir -p "$WEB_PREFIX/include/imgui/backends"
  cp "$SRCDIR"/*.h "$SRCDIR"/misc/cpp/imgui_stdlib.h "$WEB_PREFIX/include/imgui/"
  cp "$SRCDIR"/backends/imgui_impl_sdl.h "$SRCDIR"/backends/imgui_impl_opengl3*.h "$WEB_PREFIX/include/imgui/backends/"
}

web_build_stb() {  # the image reader and writer and the font rasteriser, from Debian's libstb-dev headers
  mkdir -p "$WEB_CACHE/stb"
  printf '#define STB_IMAGE_IMPLEMENTATION\n#include <stb/stb_image.h>\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb/stb_image_write.h>\n#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb/stb_truetype.h>\n' >"$WEB_CACHE/stb/stb.c"
  mkdir -p "$WEB_CACHE/stb/include"; ln -sfn /usr/include/stb "$WEB_CACHE/stb/include/stb"
  echo "$WEB_CACHE/stb/stb.c" | web_compile_archive libstb -I"$WEB_CACHE/stb/include"
}

# What a library's stamp holds: its recipe, the shared flags and the compiler.
web_recipe() {
  { declare -f "web_build_$1" web_compile_archive web_cmake_build; echo "$WEB_CFLAGS"; emcc --version 2>/dev/null | head -n1
    [[ $1 != sdl2 ]] || cat "$WEB_SDL2_CHECKS" 2>/dev/null; } | sha256sum | cut -c1-16
}

web_libs_ensure() {
  mkdir -p "$WEB_PREFIX"
  local lib i=0 n=${#WEB_LIBS[@]} stamp want start
  for lib in "${WEB_LIBS[@]}"; do
    i=$((i + 1))
    stamp=$WEB_PREFIX/.stamp-$lib
    want=$(web_recipe "$lib")
    if [[ -f "$stamp" && "$(cat "$stamp")" == "$want" ]]; then
      web_note "[$i/$n] $lib: cached"
      continue
    fi
    start=$SECONDS
    web_note "[$i/$n] $lib: building from Debian's source"
    rm -f "$stamp"
    "web_build_$lib" || return 1
    echo "$want" >"$stamp"
    web_note "[$i/$n] $lib: built in $((SECONDS - start)) s"
  done
  echo "$WEB_PREFIX"
}
