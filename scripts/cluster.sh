#!/usr/bin/env bash
# A throwaway three-node MariaDB Galera cluster on 127.0.0.1, for the tests.
#   cluster.sh start DIR           start (or keep running) nodes 1..3, data in DIR/node1..3;
#                                  DIR/ports lists their client ports, node 1 first
#   cluster.sh stop DIR            stop all three
#   cluster.sh kill DIR N          kill -9 node N (fault tests)
#   cluster.sh pause DIR N         SIGSTOP node N: it hangs with its connections open
#   cluster.sh resume DIR N        SIGCONT node N
#   cluster.sh restart DIR N       start node N again and wait until it has rejoined
#   cluster.sh sql DIR N [ARGS]    run the mariadb client against node N (statements on stdin)
# The account is root with the password of root-password.sh, reachable over TCP.
# The nodes speak TLS to clients with one certificate for 127.0.0.1 and
# localhost, signed by the throwaway CA DIR/ca.pem (made by db.sh certs).
set -euo pipefail

cmd=${1:?usage: cluster.sh start|stop|kill|pause|resume|restart|sql DIR [N] ...}
dir=$(mkdir -p "${2:?missing DIR}" && cd "$2" && pwd)
. "$(dirname "$0")/root-password.sh"
password=$TELU_ROOT_PASSWORD
provider=/usr/lib/galera/libgalera_smm.so
# One name per DIR, so that two clusters on the same machine can never merge.
cluster_name=telu-$(printf '%s' "$dir" | md5sum | cut -c1-12)

# The rsync state transfer does not work for nodes running as root: as root they run as mysql.
user=() owner=""
[ "$(id -u)" -eq 0 ] && user=(--user=mysql) owner=mysql:

# Node folders live in DIR unless mysql cannot reach it (see place_data).
base=$dir
[ -s "$dir/datahome" ] && base=$(cat "$dir/datahome")
node_dir() { echo "$base/node$1"; }

node_arg() {
  case "${1:-}" in 1|2|3) echo "$1" ;; *) echo "node must be 1, 2 or 3" >&2; exit 2 ;; esac
}

# The pid of node N's mariadbd, only if that process really is it: after a crash the pid
# in a stale file may belong to something else, even another test server.
pid_of() {
  local p; p=$(cat "$(node_dir "$1")/mysqld.pid" 2>/dev/null) && [ -n "$p" ] || return 1
  tr '\0' '\n' 2>/dev/null <"/proc/$p/cmdline" | grep -qxF -- "--datadir=$(node_dir "$1")/data" || return 1
  echo "$p"
}
alive() { pid_of "$1" >/dev/null; }

# SIGSTOP takes effect a moment later in each of the server's threads, and a
# request sent meanwhile could still be served: wait until every one stopped.
pause() {
  local p t state
  p=$(pid_of "$1") || { echo "node $1 of $dir is not running" >&2; return 1; }
  kill -STOP "$p"
  for _ in $(seq 1 400); do
    state=T
    for t in /proc/"$p"/task/*/stat; do
      [[ $(sed 's/.*) //' "$t" 2>/dev/null | cut -c1) == [Tt] ]] || state=R
    done
    [ "$state" = T ] && return 0
    sleep 0.005
  done
}

ports_of() { sed -n "$1p" "$dir/all-ports"; }  # client galera ist sst

client() {
  local n=$1; shift
  [ -s "$dir/ports" ] || { echo "no cluster in $dir; run: cluster.sh start $dir" >&2; exit 1; }
  mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P"$(sed -n "${n}p" "$dir/ports")" \
    --ssl --skip-ssl-verify-server-cert -uroot -p"$password" "$@"
}

# "size status state ready" of node N, e.g. "3 Primary Synced ON"; empty if it does not answer.
state() {
  client "$1" -N -B -e "SHOW STATUS WHERE Variable_name IN ('wsrep_cluster_size',
    'wsrep_cluster_status', 'wsrep_local_state_comment', 'wsrep_ready')" 2>/dev/null |
    sort | cut -f2 | paste -sd' '
}

free_ports() {  # twelve distinct ports, held open together so none is handed out twice
  python3 - <<'PY'
import socket
socks = []
for _ in range(12):
    s = socket.socket(); s.bind(("127.0.0.1", 0)); socks.append(s)
for i in range(3):
    print(" ".join(str(s.getsockname()[1]) for s in socks[4 * i:4 * i + 4]))
PY
}

need_packages() {
  local missing=() sudo=""
  [ -f "$provider" ] || missing+=(galera-4)
  command -v rsync >/dev/null || missing+=(rsync)
  # The rsync transfer script finds its own daemon's port with ss (or lsof).
  command -v ss >/dev/null || command -v lsof >/dev/null || missing+=(iproute2)
  [ ${#missing[@]} -eq 0 ] && return 0
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "installing: ${missing[*]}" >&2
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# mysql must be able to walk to its node folders. DIR is ours to open, its parents are not:
# if one of them is closed (a clone under /root, say), the node data goes to a private
# mysql-owned folder under /tmp instead, and DIR/nodeN become links to it.
place_data() {
  [ -n "$owner" ] || return 0
  chmod a+x "$dir"
  if [ "$base" = "$dir" ] && runuser -u mysql -- test -x "$dir"; then return 0; fi
  if [ "$base" = "$dir" ] || [ ! -d "$base" ]; then
    base=$(mktemp -d /tmp/telu-cluster.XXXXXX)
    echo "$base" >"$dir/datahome"
    echo "note: user mysql cannot enter $dir, so the node data lives in $base" >&2
  fi
  chown "$owner" "$base"
  local n
  for n in 1 2 3; do
    [ -L "$dir/node$n" ] || rm -rf "$dir/node$n"
    ln -sfn "$base/node$n" "$dir/node$n"
  done
}

# A fresh node 1 has a root without password: give it the program's (db.sh does the same).
root_setup() {
  local sql="CREATE USER IF NOT EXISTS 'root'@'127.0.0.1';
ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '$password';
ALTER USER 'root'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
FLUSH PRIVILEGES;"
  mariadb --no-defaults --socket="$1" -uroot -e "$sql" 2>/dev/null ||
    mariadb --no-defaults --socket="$1" -uroot -p"$password" -e "$sql" 2>/dev/null
}

start_node() {  # N bootstrap|join
  local n=$1 mode=$2 nd cport gport iport sport p extra=()
  nd=$(node_dir "$n")
  read -r cport gport iport sport < <(ports_of "$n")
  local peers
  peers=$(cut -d' ' -f2 "$dir/all-ports" | sed 's/^/127.0.0.1:/' | paste -sd,)
  for p in "$cport" "$gport"; do
    if (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "Port $p of node $n is taken by another program; stop the cluster and remove" >&2
      echo "$dir/all-ports to pick new ports." >&2
      exit 1
    fi
  done
  rm -f "$nd/mysqld.pid" "$nd/mysqld.sock"
  # Temporary tables stay in the node's own folder, never shared in /tmp.
  mkdir -p "$nd/data" "$nd/tmp"
  [ -z "$owner" ] || chown "$owner" "$nd" "$nd/data" "$nd/tmp"
  if [ "$mode" = bootstrap ]; then
    if [ ! -d "$nd/data/mysql" ]; then
      rm -rf "$nd/data"
      mariadb-install-db --no-defaults --datadir="$nd/data" --tmpdir="$nd/tmp" "${user[@]}" \
        --auth-root-authentication-method=normal --skip-test-db >"$nd/install.log" 2>&1 || {
        rm -rf "$nd/data"
        echo "mariadb-install-db failed for node $n:" >&2
        tail -20 "$nd/install.log" >&2
        exit 1
      }
    fi
    # After the whole cluster went down Galera refuses to found a new one from a node
    # without safe_to_bootstrap: 1. These clusters are throwaway: node 1 always may.
    [ ! -f "$nd/data/grastate.dat" ] ||
      sed -i 's/^safe_to_bootstrap:.*/safe_to_bootstrap: 1/' "$nd/data/grastate.dat"
    extra=(--wsrep-new-cluster)
  fi
  # pc.recovery is off: a restarted node must join the cluster that runs now, not try
  # to restore the view it saw before it died.
  mariadbd --no-defaults --datadir="$nd/data" --tmpdir="$nd/tmp" --socket="$nd/mysqld.sock" \
    --pid-file="$nd/mysqld.pid" --log-error="$nd/error.log" "${user[@]}" \
    --bind-address=127.0.0.1 --port="$cport" --skip-name-resolve --max-allowed-packet=256M \
    --binlog-format=ROW --default-storage-engine=InnoDB --innodb-autoinc-lock-mode=2 \
    --innodb-flush-log-at-trx-commit=2 --innodb-buffer-pool-size=128M \
    --ssl-ca="$base/ca.pem" --ssl-cert="$base/server-cert.pem" --ssl-key="$base/server-key.pem" \
    --wsrep-on=ON --wsrep-provider="$provider" --wsrep-cluster-name="$cluster_name" \
    --wsrep-cluster-address="gcomm://$peers" --wsrep-node-address="127.0.0.1:$gport" \
    --wsrep-provider-options="gmcast.listen_addr=tcp://127.0.0.1:$gport;ist.recv_addr=127.0.0.1:$iport;pc.recovery=FALSE" \
    --wsrep-sst-method=rsync --wsrep-sst-receive-address="127.0.0.1:$sport" \
    "${extra[@]}" >/dev/null 2>&1 &
  local pid=$!
  # A joiner first copies node 1's data; a process that died ends the wait at once.
  for _ in $(seq 1 240); do
    kill -0 "$pid" 2>/dev/null || break
    if [ "$mode" = bootstrap ] && [ -S "$nd/mysqld.sock" ] &&
      ! client "$n" -e 'SELECT 1' >/dev/null 2>&1; then
      root_setup "$nd/mysqld.sock" || true
    fi
    [[ "$(state "$n")" == *" Primary Synced ON" ]] && return 0
    sleep 0.25
  done
  if kill -0 "$pid" 2>/dev/null; then kill -9 "$pid"; fi
  echo "MariaDB node $n did not start ($mode, port $cport); see $nd/error.log" >&2
  tail -25 "$nd/error.log" >&2 || true
  exit 1
}

stop_node() {
  local pid
  if pid=$(pid_of "$1"); then
    kill "$pid"
    for _ in $(seq 1 120); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
    if kill -0 "$pid" 2>/dev/null; then
      echo "node $1 did not stop within 30 s; killing it" >&2
      kill -9 "$pid"
    fi
  fi
  rm -f "$(node_dir "$1")/mysqld.pid" "$(node_dir "$1")/mysqld.sock"
}

wait_all() {  # a killed node takes a few seconds to leave the others' view
  local n ok
  for _ in $(seq 1 160); do
    ok=1
    for n in 1 2 3; do
      if [ "$(state "$n")" != "3 Primary Synced ON" ]; then ok=0; break; fi
    done
    [ $ok -eq 0 ] || return 0
    sleep 0.25
  done
  echo "The cluster in $dir did not come together (size status state ready):" >&2
  for n in 1 2 3; do echo "  node $n: $(state "$n")" >&2; done
  exit 1
}

# Right after a kill the survivors still count the dead node and claim a primary
# component they may be about to lose; wait (bounded) until their view matches the
# processes that really run, or they have dropped out of the primary component.
settle() {
  local n s up settled
  for _ in $(seq 1 80); do
    up=()
    for n in 1 2 3; do if alive "$n"; then up+=("$n"); fi; done
    settled=1
    for n in "${up[@]}"; do
      s=$(state "$n")
      case "$s" in "${#up[@]} Primary "* | *" non-Primary "*) ;; *) settled=0 ;; esac
    done
    [ $settled -eq 0 ] || return 0
    sleep 0.25
  done
}

start() {
  need_packages
  place_data
  "$(dirname "$0")/db.sh" certs "$dir"
  # The nodes read the certificate and its key where they keep their data,
  # running as mysql when started by root.
  local f
  for f in ca.pem server-cert.pem server-key.pem; do
    [ "$base" = "$dir" ] || cp -p "$dir/$f" "$base/$f"
    [ -z "$owner" ] || chown "$owner" "$base/$f"
  done
  touch "$dir/tls-on"
  [ -s "$dir/all-ports" ] || free_ports >"$dir/all-ports"
  cut -d' ' -f1 "$dir/all-ports" >"$dir/ports"
  # Nodes still in the cluster stay; one cut off from it (no primary component) is restarted.
  local n bootstrap=1
  settle
  for n in 1 2 3; do
    alive "$n" || continue
    if [[ "$(state "$n")" == *" Primary "* ]]; then bootstrap=0; else stop_node "$n"; fi
  done
  if [ $bootstrap -eq 1 ]; then start_node 1 bootstrap; fi
  # One joiner at a time: a donor serves a single rsync transfer.
  for n in 1 2 3; do
    alive "$n" || start_node "$n" join
  done
  wait_all
}

restart() {
  local n=$1 m others=0
  settle
  for m in 1 2 3; do
    if [ "$m" -ne "$n" ] && alive "$m" && [[ "$(state "$m")" == *" Primary "* ]]; then others=1; fi
  done
  if [ $others -eq 0 ]; then
    echo "no other node of $dir is running; start the whole cluster: cluster.sh start $dir" >&2
    exit 1
  fi
  if alive "$n" && [[ "$(state "$n")" == *" Primary Synced ON" ]]; then wait_all; return 0; fi
  stop_node "$n"
  start_node "$n" join
  wait_all
}

kill_node() {
  local pid
  pid=$(pid_of "$1") || { echo "node $1 of $dir is not running" >&2; return 0; }
  kill -9 "$pid"
  # Wait until it is really gone, so a restart right after finds its ports free.
  for _ in $(seq 1 40); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.25; done
  echo "node $1 (pid $pid) survived kill -9" >&2
  exit 1
}

case "$cmd" in kill|pause|resume|restart|sql) n=$(node_arg "${3:-}") ;; esac
case "$cmd" in
  start) start ;;
  # Node 1 leaves last, so its state is the newest and a later start can bootstrap from it.
  stop) for n in 3 2 1; do stop_node "$n"; done ;;
  kill) kill_node "$n" ;;
  pause) pause "$n" ;;
  resume) kill -CONT "$(pid_of "$n")" ;;
  restart) restart "$n" ;;
  sql) shift 3; client "$n" "$@" ;;
  *) echo "unknown command $cmd" >&2; exit 2 ;;
esac
