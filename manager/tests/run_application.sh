#!/bin/sh
# Runs jor on an application packed from a description, in a product directory of its own (a
# copy of the program with its libraries beside it, where the desktop file is written), with no
# display and its own instance channel (no running jor takes it over); checks the exit status, the printed lines and the desktop file.
# usage: run_application.sh JOR JORPACK DESCRIPTION EXPECTED-OUTPUT [TEXT]
set -u
jor=$1 jorpack=$2 description=$3 expected=$4 text=${5:-}
d=$(mktemp -d) && trap 'rm -rf "$d"' EXIT
bin=$(dirname "$jor")
cp "$jor" "$d/jor" && for f in "$bin"/lib*.so; do ln -s "$f" "$d/"; done
"$jorpack" "$description" "$d/app.jor" || exit 1
cd "$d" && XDG_RUNTIME_DIR="$d" MEROK_PRESENTER=off timeout 60 ./jor "app.jor${text:+,$text}" </dev/null >out.txt 2>err.txt
status=$?
[ $status = 0 ] || { echo "jor exited with $status"; cat out.txt err.txt; exit 1; }
diff "$expected" out.txt || { cat err.txt; exit 1; }
[ -s JORMGR.CFG ] || { echo "no desktop file written"; exit 1; }
