#!/usr/bin/env bash
# Installs the Debian packages the project needs, only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libqt6svg6 libgl-dev qt6-charts-dev libqt6opengl6-dev poppler-utils
  libmariadb-dev mariadb-server mariadb-client
  fonts-nanum xvfb xauth imagemagick xdotool openbox xclip
  python3 libfreexl-dev python3-xlrd gnumeric qt6-translations-l10n
  galera-4 rsync openssl
  x11-utils dbus-daemon
  ibus ibus-hangul fcitx5 fcitx5-hangul fcitx5-frontend-qt6
  librsvg2-bin lintian appstream desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
