#!/usr/bin/env bash
# manual_test.sh PAGE VERSION: the manual formats without a warning and
# names the version being built. PAGE may be gzipped, as packages install it.
set -euo pipefail
page=$1 version=$2
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
zgrep -q "^\.TH AT2ANSI 1 .* \"at2ansi $version\"" "$page" || { echo "the manual does not say version $version"; exit 1; }
