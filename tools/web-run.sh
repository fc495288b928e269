#!/usr/bin/env bash
# ./run web: builds the browser version and serves it on loopback until interrupted.
# PORT (default 8080) picks the port.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/web-build.sh build/web
port=${PORT:-8080}
echo "Open http://127.0.0.1:$port/ in a browser (a phone-sized window plays it as on a phone); Ctrl-C stops."
exec python3 tools/web-serve.py build/web "$port"
