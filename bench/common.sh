# Shared by the benchmark scripts: the sandbox server and the filled databases.
# Source it after setting root to the project folder.

. "$root/scripts/root-password.sh"
# For the Python scripts that run the mariadb client as root.
export TELU_ROOT_PASSWORD

sql() { "$root/scripts/db.sh" sql "$root/.sandbox" "$@"; }
# The sandbox's own port (scripts/sandbox.sh).
sandbox_port=$(cat "$root/.sandbox/port")

has_sales() {
  [ "$(sql -N -e "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema='$1' AND table_name='sales'")" = 1 ]
}

# The schema a database was made from, so that one left from an older
# schema.sql is made again instead of being measured as the current one.
schema_mark() { md5sum < "${1:-$root/store/schema.sql}" | cut -c1-32; }
marked() {
  has_sales "$1" && [ "$(sql -N "$1" -e "SELECT mark FROM bench_schema" 2>/dev/null)" = "$2" ]
}
mark() { sql "$1" -e "CREATE OR REPLACE TABLE bench_schema (mark CHAR(32)); INSERT INTO bench_schema VALUES ('$2')"; }

# fill DATABASE RECORDS [SCHEMA_FILE]: the rows of bench/fill.sql under the schema.
fill() {
  local db=$1 records=$2 schema=${3:-$root/store/schema.sql}
  local m
  m=$(schema_mark "$schema")
  if marked "$db" "$m" && [ "$(sql -N "$db" -e 'SELECT COUNT(*) FROM sales')" = "$records" ]; then
    return
  fi
  echo "filling $db with $records records"
  sql -e "DROP DATABASE IF EXISTS $db; CREATE DATABASE $db CHARACTER SET utf8mb4"
  sql "$db" < "$schema"
  { echo "SET @records = $records;"; cat "$root/bench/fill.sql"; } | sql "$db"
  sql "$db" -e "ANALYZE TABLE sales, member, work, spend" >/dev/null
  mark "$db" "$m"
}
