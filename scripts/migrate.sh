#!/usr/bin/env bash
# Brings an existing database up to store/schema.sql: runs every file of
# store/migrations in name order. Each file leaves alone what is already as
# the schema has it, so the script may run again on any database.
#   scripts/migrate.sh              the local sandbox's telu_erp (scripts/sandbox.sh)
#   scripts/migrate.sh ARGS...      the mariadb client with ARGS, the database last,
#                                   under an account that may alter the tables
#                                   (e.g. sudo scripts/migrate.sh telu_erp on the server)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
  client=("$root/scripts/db.sh" sql "$root/.sandbox" telu_erp)
else
  client=(mariadb "$@")
fi
for migration in "$root"/store/migrations/*.sql; do
  echo "${migration#"$root"/}"
  "${client[@]}" <"$migration"
done
