#!/usr/bin/env bash
# Installs the Debian packages the project needs, only when something is missing.
#   install-deps.sh run    what building and running the program needs (scripts/run.sh)
#   install-deps.sh test   that and what the tests, benchmarks and CI gates need (the default)
set -euo pipefail

# Configuring the whole tree (tests and package included) needs libfreexl-dev
# and rsvg-convert, so that `ctest` in build/ knows every test whichever
# command configured it first.
run=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6 libgl-dev qt6-charts-dev libqt6opengl6-dev
  libmariadb-dev mariadb-server mariadb-client openssl python3
  fonts-nanum qt6-translations-l10n
  libfreexl-dev librsvg2-bin
)
test=(
  clang-format poppler-utils
  xvfb xauth imagemagick xdotool openbox xclip x11-utils dbus-daemon
  python3-xlrd gnumeric
  galera-4 rsync
  ibus ibus-hangul fcitx5 fcitx5-hangul fcitx5-frontend-qt6
  lintian appstream desktop-file-utils
)

case "${1:-test}" in
  run) packages=("${run[@]}") ;;
  test) packages=("${run[@]}" "${test[@]}") ;;
  *) echo "usage: install-deps.sh [run|test]" >&2; exit 2 ;;
esac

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
