#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev zlib1g-dev libicu-dev
      qt6-base-dev qt6-qpa-plugins xvfb qt6-image-formats-plugins libfontconfig-dev
      fonts-ipafont-gothic fonts-ipafont-mincho python3-ezdxf qt6-translations-l10n
      libtiff-dev libjpeg-dev libpng-dev liblzma-dev)

# Another install (a new machine often runs its automatic updates at first
# boot) may hold the package manager's lock: wait for it, but only so long.
lock_wait=${QM_LOCK_WAIT:-900}   # seconds in all
lock_poll=${QM_LOCK_POLL:-10}    # seconds between tries
apt_get() {
  local log status start=$SECONDS
  log=$(mktemp)
  while :; do
    status=0
    apt-get -o DPkg::Lock::Timeout="$lock_poll" "$@" 2>&1 | tee "$log" || status=$?
    if [ "$status" -ne 0 ] && grep -qiE 'could not get lock|unable to acquire|unable to lock' "$log" &&
       [ $((SECONDS - start)) -lt "$lock_wait" ]; then
      echo "The package manager is busy with another install; waiting for it ..." >&2
      sleep "$lock_poll"
      continue
    fi
    rm -f "$log"
    [ "$status" -ne 0 ] && echo "apt-get $* failed (exit status $status)" >&2
    return "$status"
  done
}

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt_get update
  apt_get install -y --no-install-recommends "${missing[@]}"
fi
