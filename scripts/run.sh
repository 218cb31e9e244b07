#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the program.
# When the program folder has no mssql.udl, it starts the SQL Server stand-in on loopback
# (data under build/standin-data) and writes an mssql.udl that points to it; a mssql.udl
# the user wrote is never touched.  It builds a sample version-2 database, build/sample.sqb.
# With a display the window opens; without one the sample is imported in console mode.
# Any arguments go to the program instead (e.g. --import FILE, --empty, --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
bin="$build/bin"
"$root/scripts/install-deps.sh"
BUILD_DIR="$build" "$root/scripts/build.sh"

# The sample version-2 database.
if [ ! -f "$build/sample.sqb" ]; then
  sqlite3 "$build/sample.sqb" < "$root/resources/sample-v2.sql"
fi

marker="$bin/.embedded-standin"
standin_pid=""
cleanup() { [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null; wait 2>/dev/null || true; }
trap cleanup EXIT

if [ ! -f "$bin/mssql.udl" ] || [ -f "$marker" ]; then
  # The embedded default: our own stand-in, a random password kept in a 0600 file.
  mkdir -p "$build/standin-data"
  pwfile="$build/standin-password"
  if [ ! -f "$pwfile" ]; then
    (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=' > "$pwfile")
  fi
  log="$build/standin.log"
  "$bin/mssql-standin" --port 0 --data "$build/standin-data" --user kvelmora --password-file "$pwfile" > "$log" 2>&1 &
  standin_pid=$!
  line=""
  for _ in $(seq 100); do
    line=$(grep -m1 'listening on' "$log" || true)
    [ -n "$line" ] && break
    kill -0 "$standin_pid" 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.1
  done
  [ -n "$line" ] || { echo "the stand-in did not start" >&2; exit 1; }
  port=${line##*:}
  echo "$line"
  init="Provider=SQLOLEDB.1;Persist Security Info=True;User ID=kvelmora;Password=$(head -n1 "$pwfile");Data Source=127.0.0.1,$port"
  (umask 077; { printf '\xff\xfe'; printf '[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n%s\r\n' "$init" | iconv -f UTF-8 -t UTF-16LE; } > "$bin/mssql.udl")
  chmod 600 "$bin/mssql.udl"
  touch "$marker"
fi

if [ $# -gt 0 ]; then
  "$bin/kvelmora-migrate" "$@"
elif [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "The sample version-2 database: $build/sample.sqb"
  "$bin/kvelmora-migrate"
else
  "$bin/kvelmora-migrate" --import "$build/sample.sqb"
fi
