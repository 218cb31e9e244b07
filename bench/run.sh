#!/usr/bin/env bash
# Side-by-side benchmark of the import against the floor of the wire, in one run:
#   stand-in   single-row parameterised INSERTs of a small table, one transaction
#   floor      a bare ODBC client inserting the same opravy rows with the same statement
#   param      the console import in parameter mode
#   literal    the console import in literal mode
#   window     the window import (offscreen), parameter mode
# Prints rows per second of the opravy table, the ratio to the floor, peak memory and the
# time to the first inserted row.  Usage: bench/run.sh [ROWS_OF_OPRAVY] (default 200000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rows=${1:-200000}
work=${BENCH_DIR:-/tmp/kvelmora-bench}
mkdir -p "$work"
BUILD_DIR="$root/build" "$root/scripts/build.sh"
bin="$root/build/bin"

src="$work/v2-$rows.sqb"
[ -f "$src" ] || "$bin/gen_v2" "$src" --opravy "$rows" --zakaznici $((rows / 4)) --material $((rows / 10)) --prematerial 2000 --users 20

# A program folder of its own, with the schema script and a data link to a fresh stand-in.
prog="$work/prog"
rm -rf "$prog" "$work/data"; mkdir -p "$prog" "$work/data"
cp "$bin/kvelmora-migrate" "$root/resources/schemams.sql" "$prog/"
(umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=' > "$work/password")
"$bin/mssql-standin" --port 0 --data "$work/data" --user bench --password-file "$work/password" > "$work/standin.log" 2>&1 &
standin=$!
trap 'kill $standin 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q 'listening on' "$work/standin.log" && break; sleep 0.1; done
port=$(sed -n 's/.*:\([0-9]*\)$/\1/p' "$work/standin.log" | head -1)
password=$(cat "$work/password")
init="Provider=SQLOLEDB.1;Persist Security Info=True;User ID=bench;Password=$password;Data Source=127.0.0.1,$port"
(umask 077; { printf '\xff\xfe'; printf '[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n%s\r\n' "$init" | iconv -f UTF-8 -t UTF-16LE; } > "$prog/mssql.udl")
odbc="DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=$port;UID=bench;PWD=$password;TDS_Version=7.4;ClientCharset=UTF-8"
export QT_QPA_PLATFORM=offscreen

# Runs one command under /usr/bin/time; leaves its output in $work/<name>.out and peak RSS (kB) in $work/<name>.rss.
measure() {
  local name=$1; shift
  /usr/bin/time -f '%M' -o "$work/$name.rss" "$@" > "$work/$name.out" 2>&1 || true
}

measure standin "$bin/standin_insert" "$odbc" 50000
measure floor "$bin/odbc_floor" "$odbc" "$src" "$root/resources/schemams.sql" bench_floor
measure param "$prog/kvelmora-migrate" --import "$src" --database bench_param
measure literal "$prog/kvelmora-migrate" --import "$src" --database bench_literal --literal
measure window "$prog/kvelmora-migrate" --import "$src" --database bench_window --show

floor_rate=$(sed -n 's/.* \([0-9]*\) rows\/s.*/\1/p' "$work/floor.out")
floor_first=$(sed -n 's/.*first row after \([0-9.]*\) s.*/\1/p' "$work/floor.out")
largest=$(sqlite3 "$src" "SELECT max(s) FROM (SELECT sum(pgsize) s FROM dbstat GROUP BY name)" 2>/dev/null || echo 0)
printf '%-8s %12s %8s %12s %14s\n' run "opravy rows/s" ratio "peak MB" "first row s"
printf '%-8s %12s %8s %12.1f %14s\n' floor "$floor_rate" 1.00 "$(echo "$(cat "$work/floor.rss") / 1024" | bc -l)" "$floor_first"
for run in param literal window; do
  line=$(grep -E '^opravy ' "$work/$run.out" || true)
  if [ -z "$line" ]; then echo "$run: no summary (see $work/$run.out)"; continue; fi
  read -r _ read inserted rejected seconds <<< "$line"
  first=$(sed -n "s/^first row inserted after \([0-9.]*\) s/\1/p" "$work/$run.out")
  rate=$(echo "$inserted / $seconds" | bc -l)
  printf '%-8s %12.0f %8.2f %12.1f %14s\n' "$run" "$rate" "$(echo "$rate / $floor_rate" | bc -l)" \
         "$(echo "$(cat "$work/$run.rss") / 1024" | bc -l)" "${first:-?}"
done
cat "$work/standin.out"
echo "largest source table: $(echo "$largest / 1048576" | bc -l | xargs printf '%.1f') MB; memory aim: 3x that + 50 MB"
