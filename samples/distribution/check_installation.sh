#!/bin/sh
# Installs the sample distribution DIST into a fresh directory as a user would (no terminal),
# and compares the installed tree file by file with PRODUCT; the temporary set-up directory
# must be gone afterwards.
# Usage: check_installation.sh DIST PRODUCT
set -u
dist=$1 product=$2
# Names of at most eight characters: the copy engine takes DOS directories only.
work=$(mktemp -d /tmp/mrkXXXXX)
mkdir "$work/tmp"
TMPDIR="$work/tmp" "$dist/install" "$work/app" </dev/null
rc=$?
if [ $rc -ne 0 ]; then echo "install ended with $rc"; fi
if [ $rc -eq 0 ] && ! diff -r "$product" "$work/app"; then rc=1; fi
if [ $rc -eq 0 ] && [ -n "$(ls -A "$work/tmp")" ]; then
    echo "left in the temporary directory:"; ls -R "$work/tmp"; rc=1
fi
rm -rf "$work"
exit $rc
