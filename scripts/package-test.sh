#!/usr/bin/env bash
# The Debian package end to end: made by cpack from a built tree, checked by
# lintian, installed into a throwaway root (the machine's own dpkg database is
# not touched), and the installed program signed in on Xvfb, reading its
# settings from $XDG_CONFIG_HOME, against a database of the test server under
# the account that the shipped accounts.sql makes.
#   package-test.sh BUILD_DIR
# The test server is the one of CTest's db fixture (BUILD_DIR/tests/testdb):
# run it as `ctest -L package`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: package-test.sh BUILD_DIR}" && pwd)
testdb="$build/tests/testdb"
database=telu_package
# The test programs' password of the server-wide account (testdb::programPassword,
# tests/support/TestDb.h).
password=telu-app-test

work=$(mktemp -d /tmp/telu-package.XXXXXX)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package test: $*" >&2; exit 1; }
sql() { "$root/scripts/db.sh" sql "$testdb" "$@"; }

version=$("$build/telu-erp" --version | cut -d' ' -f2)
[ "$(head -1 "$root/packaging/changelog")" = "telu-erp ($version) bookworm; urgency=medium" ] ||
  fail "packaging/changelog has no entry for $version on top"
grep -q "<release version=\"$version\"" "$root/packaging/kr.telu.erp.metainfo.xml" ||
  fail "packaging/kr.telu.erp.metainfo.xml lists no release $version"

echo "== cpack"
"${CPACK:-cpack}" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$work/out/telu-erp_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in $(ls "$work/out")"
dpkg-deb --field "$deb" Depends

echo "== lintian"
lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"

echo "== install into $work/root"
inst="$work/root"
mkdir -p "$inst/var/lib/dpkg/info" "$inst/var/lib/dpkg/updates"
touch "$inst/var/lib/dpkg/status"
force=(--force-depends --force-script-chrootless)
[ "$(id -u)" -eq 0 ] || force+=(--force-not-root)
# The fresh root holds none of the dependencies: dpkg names them and goes on.
dpkg --root="$inst" --log="$work/dpkg.log" "${force[@]}" -i "$deb" >"$work/dpkg.out" 2>&1 ||
  { cat "$work/dpkg.out" >&2; fail "dpkg could not install the package"; }
for f in usr/bin/telu-erp usr/share/applications/kr.telu.erp.desktop \
  usr/share/metainfo/kr.telu.erp.metainfo.xml usr/share/man/man1/telu-erp.1.gz \
  usr/share/icons/hicolor/scalable/apps/telu-erp.svg \
  usr/share/icons/hicolor/{16x16,22x22,24x24,32x32,48x48,64x64,128x128,256x256}/apps/telu-erp.png \
  usr/share/telu-erp/{schema,demo-data,accounts}.sql \
  usr/share/doc/telu-erp/{copyright,changelog.gz,examples/telu-erp.conf}; do
  [ -f "$inst/$f" ] || fail "/$f is not installed"
done
! readelf -S "$inst/usr/bin/telu-erp" | grep -q '\.debug_info' || fail "telu-erp is not stripped"
[ "$("$inst/usr/bin/telu-erp" --version)" = "telu-erp $version" ] ||
  fail "the installed telu-erp --version says something else"

echo "== sign in with the installed program"
sql -e "DROP DATABASE IF EXISTS $database; CREATE DATABASE $database CHARACTER SET utf8mb4"
sql "$database" <"$inst/usr/share/telu-erp/schema.sql"
sql "$database" <"$inst/usr/share/telu-erp/demo-data.sql"
{ echo "SET @telu_app_password = '$password';"; cat "$inst/usr/share/telu-erp/accounts.sql"; } |
  sql "$database"
mkdir -p "$work/config/telu-erp" "$work/home"
(umask 077 && printf '[database]\nhost = 127.0.0.1\nport = %s\nuser = telu_app\npassword = %s\nname = %s\ntls = verify\nca = %s\n' \
  "$(cat "$testdb/port")" "$password" "$database" "$testdb/ca.pem" >"$work/config/telu-erp/telu-erp.conf")

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
read -r -t 10 display <"$work/display" || fail "Xvfb did not start"
export DISPLAY=":$display"
unset QT_QPA_PLATFORM
openbox >/dev/null 2>&1 &
pids+=($!)
# A window mapped before the window manager runs is never made active.
for _ in $(seq 1 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
HOME="$work/home" XDG_CONFIG_HOME="$work/config" LANG=C.UTF-8 \
  "$inst/usr/bin/telu-erp" 2>"$work/program.err" &
pids+=($!)

# The title of the active window, once it is the one named (30 s at most: a
# busy machine may take long to start the program).
wait_title() {
  for _ in $(seq 1 300); do
    [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  echo "active window: '$(xdotool getactivewindow getwindowname 2>/dev/null)'" >&2
  cat "$work/program.err" >&2
  fail "no window '$1'"
}
wait_title Login
xdotool type --delay 40 admin
xdotool key Tab
xdotool type --delay 40 admin123
xdotool key Return
wait_title "TELU ERP System"
sessions=$(sql -N -e "SELECT COUNT(*) FROM information_schema.PROCESSLIST
  WHERE USER = 'telu_app' AND DB = '$database'")
[ "$sessions" -ge 1 ] || fail "the program is not connected as telu_app"
echo "signed in as admin, connected as telu_app"
