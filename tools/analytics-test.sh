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

status=0
"$py" tests/analytics/collector_test.py 2>&1 | tail -4 || status=1
"$py" tests/analytics/load_test.py || status=1
if [[ -d /usr/lib/postgresql ]]; then
    "$py" tests/analytics/load_test.py --db postgresql || status=1
fi
"$py" tests/analytics/delivery_test.py "$bin" 2>&1 | tail -4 || status=1
exit $status
