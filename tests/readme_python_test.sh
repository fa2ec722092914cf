#!/usr/bin/env bash
# readme_python_test.sh README PYTHON: runs the Python example of the
# README's "Embedding the library" section as it stands there; the library
# is found through LD_LIBRARY_PATH.
set -euo pipefail
readme=$1 python=$2

example=$(sed -n '/^## Embedding the library/,/^## /p' "$readme" | sed -n '/^```python$/,/^```$/p' | sed '1d;$d')
if [ -z "$example" ]; then
  echo "$readme has no Python example under \"Embedding the library\""
  exit 1
fi
"$python" -X dev -c "$example"
echo "the README's Python example ran"
