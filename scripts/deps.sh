#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev zlib1g-dev libicu-dev
      qt6-base-dev qt6-qpa-plugins qt6-image-formats-plugins
      fonts-ipafont-gothic fonts-ipafont-mincho python3-ezdxf)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
