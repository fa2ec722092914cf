#!/bin/sh
# Builds the WebAssembly module: the library with Emscripten's CMake, then
# at2ansi-wasm.js, the module with its wasm inside, beside at2ansi.js.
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
cmake --build "$build" -j 8 --target at2ansi_lib

functions=_at2ansi_version,_at2ansi_error_message,_at2ansi_open,_at2ansi_free,_at2ansi_bound
functions=$functions,_at2ansi_convert_into,_at2ansi_finish_into,_at2ansi_set_title,_malloc,_free
# SAUCE: the record written after a text, and what --info shows of one.
functions=$functions,_at2ansi_set_author,_at2ansi_set_group,_at2ansi_set_date,_at2ansi_set_sauce
functions=$functions,_at2ansi_sauce_init,_at2ansi_sauce_read,_at2ansi_sauce_json_size,_at2ansi_sauce_json
# The wasm goes inside the script, so that loading fetches nothing. The
# glue's node branch wants CommonJS; its web branch serves node as well.
emcc -O3 "$build/libat2ansi.a" -o "$web/at2ansi-wasm.js" \
  -sEXPORTED_FUNCTIONS=$functions -sEXPORTED_RUNTIME_METHODS=UTF8ToString \
  -sMODULARIZE -sEXPORT_ES6 -sEXPORT_NAME=LoadAt2ansi -sSINGLE_FILE -sENVIRONMENT=web,worker \
  -sALLOW_MEMORY_GROWTH -sFILESYSTEM=0 -sINCOMING_MODULE_JS_API=[] -sDYNAMIC_EXECUTION=0

# npm packs a licence only from the package's own folder.
if [ -f "$root/LICENSE" ]; then cp "$root/LICENSE" "$web/LICENSE"; fi
echo "built $web/at2ansi-wasm.js"
