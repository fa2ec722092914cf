#!/usr/bin/env bash
# command_includes_test.sh COMMAND_DIR: the command is a program of the
# library's like any other. Its sources include the public headers
# (<at2ansi/...>), the system's and their own, and none of the library's.
set -euo pipefail
dir=$1
private=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*(^|/)(lib|include)/' "$dir" || true)
if [ -n "$private" ]; then
  echo "the command includes headers of the library's own:"
  echo "$private"
  exit 1
fi
echo "the command includes the public headers alone"
