#!/usr/bin/env bash
# The browser test: builds the web version, serves it on loopback and plays it in Debian's
# chromium through playwright-core (installed from npm into tests/web/node_modules).
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/web

tools/web-build.sh "$out"
if [[ ! -d tests/web/node_modules/playwright-core ]]; then
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error) || { echo "web-test: npm install failed" >&2; exit 1; }
fi

log=$(mktemp)
python3 tools/web-serve.py "$out" 0 >"$log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 50); do
    grep -q '^serving ' "$log" && break
    sleep 0.1
done
address=$(sed -n 's/^serving //p' "$log")
[[ -n $address ]] || { cat "$log"; echo "web-test: the server did not start" >&2; exit 1; }
echo "web-test: serving $out on $address"
node tests/web/web_test.mjs "$address" "$out"
