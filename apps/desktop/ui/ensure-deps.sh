#!/bin/sh
# Installs the page's npm packages when they are missing or older than package-lock.json,
# so the page's tests run on a fresh checkout.
set -eu
cd "$(dirname "$0")"
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
  touch node_modules/.package-lock.json
fi
