#!/bin/sh
# Runs the order-entry sample twice in one product directory, each time a new process: the
# first run writes the compiled-module cache beside the application, the second loads every
# module from it (the cache is left as it was) and prints the same lines.
# usage: cache_across_runs.sh JORSAMPLE
set -u
jorsample=$1
d=$(mktemp -d) && trap 'rm -rf "$d"' EXIT
run() {
  XDG_RUNTIME_DIR="$d" MEROK_PRESENTER=off timeout 60 "$jorsample" --dir "$d/p" demo >"$d/out$1.txt" 2>&1 ||
    { echo "run $1 failed"; cat "$d/out$1.txt"; exit 1; }
}
run 1
cache="$d/p/ORDERS.JOR.zsc"
[ -s "$cache" ] || { echo "no cache written"; exit 1; }
cp -p "$cache" "$d/first.zsc"
before=$(stat -c %Y.%y "$cache")
run 2
[ "$(stat -c %Y.%y "$cache")" = "$before" ] || { echo "the second run wrote the cache again"; exit 1; }
cmp "$cache" "$d/first.zsc" || exit 1
diff "$d/out1.txt" "$d/out2.txt" || exit 1
