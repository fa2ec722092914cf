#!/bin/sh
# Builds the WebAssembly module: the library with Emscripten's CMake, then
# at2ansi-wasm.js, the wasm inside a module of its own beside at2ansi.js,
# and the page, index.html, with all of it inside.
set -eu
web=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$web")
build=${AT2ANSI_WEB_BUILD:-$web/build}
# Debian's emscripten runs its optimiser on the system's acorn.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# The sweep takes its portable form: its SSE2 form on wasm SIMD measured no
# faster, and every wasm engine runs this one. compat/ fills a gap in the
# C++ library of Debian's emscripten.
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DAT2ANSI_INSTALL=OFF \
  -DCMAKE_CXX_FLAGS="-include $web/compat/bit_cast.hpp"
cmake --build "$build" -j4 --target at2ansi_lib

# The functions that at2ansi.js calls. A bare wasm, with no glue of
# Emscripten's, is what at2ansi.js can make at once on first use.
functions=_at2ansi_version,_at2ansi_error_message,_at2ansi_open,_at2ansi_free,_at2ansi_bound
functions=$functions,_at2ansi_convert_into,_at2ansi_finish_into,_at2ansi_set_title,_malloc,_free
# SAUCE: the record written after a text, and what --info shows of one.
functions=$functions,_at2ansi_set_author,_at2ansi_set_group,_at2ansi_set_date,_at2ansi_set_sauce
functions=$functions,_at2ansi_sauce_init,_at2ansi_sauce_read,_at2ansi_sauce_json_size,_at2ansi_sauce_json
# The screen that a record shapes.
functions=$functions,_at2ansi_shape_screen
emcc -O3 "$build/libat2ansi.a" -o "$build/at2ansi.wasm" --no-entry \
  -sEXPORTED_FUNCTIONS=$functions -sALLOW_MEMORY_GROWTH -sFILESYSTEM=0

# The wasm goes inside a script, so that loading fetches nothing.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
{
  echo "// Made by build.sh: the library $version built to WebAssembly, in base64."
  echo "export const version = '$version';"
  printf "export const wasm = '%s';\n" "$(base64 -w0 "$build/at2ansi.wasm")"
} >"$web/at2ansi-wasm.js"

node "$web/page/build.mjs" "$web/index.html"

# npm packs a licence only from the package's own folder.
if [ -f "$root/LICENSE" ]; then cp "$root/LICENSE" "$web/LICENSE"; fi
echo "built $web/at2ansi-wasm.js and $web/index.html"
