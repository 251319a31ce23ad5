#!/bin/sh
# Installs the sample distribution DIST into a fresh directory as a user would (no terminal),
# and compares the installed tree file by file with PRODUCT; the temporary set-up directory
# must be gone afterwards. Targets that are no absolute DOS directory must fail first.
# Usage: check_installation.sh DIST PRODUCT
set -u
dist=$1 product=$2
# Names of at most eight characters: the copy engine takes DOS directories only.
work=$(mktemp -d /tmp/mrkXXXXX)
mkdir "$work/tmp" "$work/run"
# A runtime directory of its own: the bootstrap's one-copy lock of this run is no other run's.
XDG_RUNTIME_DIR="$work/run"
export XDG_RUNTIME_DIR
# A target that is no absolute DOS directory is refused before anything is made: the
# installation fails, says why, and leaves nothing behind.
for bad in app "$work/Long Directory"; do
    (cd "$work" && TMPDIR="$work/tmp" "$dist/install" "$bad" </dev/null >"$work/out.txt" 2>&1)
    bad_rc=$?
    if [ $bad_rc -ne 1 ] || ! grep -q "The Merok sample is not installed: " "$work/out.txt" ||
        [ -n "$(ls -A "$work/tmp")" ] || [ -e "$work/app" ] || [ -e "$work/Long Directory" ]; then
        echo "install '$bad' ended with $bad_rc:"; cat "$work/out.txt"; ls -AR "$work"
        rm -rf "$work"; exit 1
    fi
done
rm -f "$work/out.txt"
TMPDIR="$work/tmp" "$dist/install" "$work/app" </dev/null
rc=$?
if [ $rc -ne 0 ]; then echo "install ended with $rc"; fi
if [ $rc -eq 0 ] && ! diff -r "$product" "$work/app"; then rc=1; fi
if [ $rc -eq 0 ] && [ -n "$(ls -A "$work/tmp")" ]; then
    echo "left in the temporary directory:"; ls -R "$work/tmp"; rc=1
fi
rm -rf "$work"
exit $rc
