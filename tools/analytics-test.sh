#!/usr/bin/env bash
# The analytics that leave the device (docs/analytics.md): the collector's checks on SQLite and
# on a throwaway PostgreSQL server (where the package is installed), a small load test of 50
# senders at once, and the release game keeping its events through a dead collector and a kill.
# Everything listens on loopback only. Run by ./test after the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
py=/usr/bin/python3  # Debian's, which has python3-psycopg2
[[ -x $py ]] || py=python3
bin=${1:-build/release/stackrun}

# Each part says its last lines when it passes, and everything when it fails.
status=0
part() {
    local out
    if out=$("$@" 2>&1); then
        tail -3 <<<"$out"
    else
        printf '%s\n' "$out"
        status=1
    fi
}
part "$py" tests/analytics/collector_test.py
part "$py" tests/analytics/load_test.py
if [[ -d /usr/lib/postgresql ]]; then
    part "$py" tests/analytics/load_test.py --db postgresql
fi
part "$py" tests/analytics/delivery_test.py "$bin"
exit $status
