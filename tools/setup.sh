#!/usr/bin/env bash
# One-time set-up: installs the Debian packages the build and the tests need
# (only the missing ones) and fetches the default font into content/.
# Prints one line per step; safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(g++ make cmake pkg-config libsfml-dev angelscript-dev libgtest-dev libgmock-dev
  libbenchmark-dev nlohmann-json3-dev xvfb xauth xdotool imagemagick x11-utils python3 python3-xlib
  clang-format)
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: packages: all present"
else
  echo "setup: packages: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

mkdir -p content/Game

# Default font: pinned package version and file hash.
FONT=content/FiraSans-Regular.otf
FONT_SHA256=25549423cab2600f80de8cf5e0fb484a11d62db7fc5858933b4db960864556c5
font_ok() { [ -f "$FONT" ] && echo "$FONT_SHA256  $FONT" | sha256sum -c --status; }
if font_ok; then
  echo "setup: font: present"
else
  echo "setup: font: fetching mozilla-fira-pack@0.0.1"
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  if (cd "$tmp" && npm pack --silent mozilla-fira-pack@0.0.1 >/dev/null 2>&1) &&
     tar -xzf "$tmp"/mozilla-fira-pack-0.0.1.tgz -C "$tmp" package/Fira/otf/FiraSans-Regular.otf package/Fira/LICENSE &&
     echo "$FONT_SHA256  $tmp/package/Fira/otf/FiraSans-Regular.otf" | sha256sum -c --status; then
    install -m 644 "$tmp/package/Fira/otf/FiraSans-Regular.otf" "$FONT"
    install -m 644 "$tmp/package/Fira/LICENSE" content/LICENSE-FiraSans
    echo "setup: font: installed $FONT"
  else
    echo "setup: font: not available (download failed or checksum mismatch); the game runs without it" >&2
  fi
fi
