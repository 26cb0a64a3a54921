#!/usr/bin/env bash
# scripts/deps.sh against a stand-in package manager: it waits while another
# install holds the lock, gives up after its bound, and fails at once on any
# other error.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# Every package reads as missing.
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query"
# apt-get: reports the lock as taken while $work/locked holds a count above 0
# (counting down), fails otherwise when $work/broken exists.
cat > "$work/bin/apt-get" <<'SH'
#!/bin/sh
w=$(dirname "$0")/..
echo "$*" >> "$w/calls"
n=$(cat "$w/locked" 2>/dev/null || echo 0)
if [ "$n" -gt 0 ]; then
  echo $((n - 1)) > "$w/locked"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
if [ -e "$w/broken" ]; then echo "E: Unable to locate package nothing-like-it" >&2; exit 100; fi
exit 0
SH
chmod +x "$work/bin/dpkg-query" "$work/bin/apt-get"

run() {  # run <lock-wait-seconds>: deps.sh with the stand-ins, its exit status
  rm -f "$work/calls"
  local status=0
  PATH="$work/bin:$PATH" QM_LOCK_WAIT="$1" QM_LOCK_POLL=0.2 bash "$here/scripts/deps.sh" >"$work/out" 2>&1 || status=$?
  return "$status"
}
calls() { wc -l < "$work/calls" | tr -d ' '; }
fail() { echo "FAIL: $*"; cat "$work/out"; exit 1; }

# Held for three tries: deps.sh waits, then installs.
echo 3 > "$work/locked"
run 30 || fail "a lock that is released was not waited for"
[ "$(calls)" = 5 ] || fail "expected 3 waits then update and install, got $(calls) calls"
grep -q "waiting" "$work/out" || fail "the wait is not announced"

# Held for ever: deps.sh gives up after its bound with a failure.
echo 1000000 > "$work/locked"
start=$SECONDS
if run 1; then fail "a lock held for ever counted as success"; fi
[ $((SECONDS - start)) -lt 20 ] || fail "the wait was not bounded"

# Any other error: no waiting, the failure comes through.
echo 0 > "$work/locked"
touch "$work/broken"
if run 30; then fail "a failed update counted as success"; fi
[ "$(calls)" = 1 ] || fail "an error that is not the lock was retried"
echo "deps.sh lock handling: ok"
