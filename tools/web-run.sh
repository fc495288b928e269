#!/usr/bin/env bash
# ./run web [--host ADDRESS] [--port N]: builds the browser version and serves it until
# interrupted, on this machine only (127.0.0.1) unless an address is given: --host with this
# machine's address on the local network lets a phone on that network play. PORT (default 8080)
# and STACKRUN_WEB_HOST do the same as the options.
set -euo pipefail
cd "$(dirname "$0")/.."
host=${STACKRUN_WEB_HOST:-127.0.0.1}
port=${PORT:-8080}
while (($#)); do
    case $1 in
        --host) host=${2:?--host needs an address}; shift 2 ;;
        --port) port=${2:?--port needs a number}; shift 2 ;;
        *) echo "./run web: unknown option $1 (use --host ADDRESS, --port N)" >&2; exit 2 ;;
    esac
done
tools/web-build.sh build/web
echo "Open http://$host:$port/ in a browser (a phone-sized window plays it as on a phone); Ctrl-C stops."
if [[ $host != 127.0.0.1 && $host != localhost ]]; then
    echo "Serving on $host: every device that can reach this address can load the game."
fi
exec python3 tools/web-serve.py build/web/site "$port" --host "$host"
