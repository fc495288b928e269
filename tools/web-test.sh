#!/usr/bin/env bash
# The browser test: builds the web version and plays it in Debian's chromium through
# playwright-core (installed from npm into tests/web/node_modules). The test serves the build's
# site/ folder on a free loopback port itself (it stops the server to play offline); its pictures
# and the console log go to build/web-test/, outside the served folder.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/web

tools/web-build.sh "$out"
if [[ ! -d tests/web/node_modules/playwright-core ]]; then
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error) || { echo "web-test: npm install failed" >&2; exit 1; }
fi
node tests/web/web_test.mjs "$out/site" build/web-test
# Analytics through an offline stretch, against a collector of its own (docs/analytics.md).
node tests/web/analytics_test.mjs "$out/site" build/web-test
