#!/bin/sh
# Runs a test program with a GoogleTest filter as the unprivileged user 65534 when
# started as root (permission bits do not stop root), as it is otherwise. The tests'
# temporary folders go into a folder of that user's.
#
#   as_unprivileged_user.sh PROGRAM FILTER
set -eu
program=$1
filter=$2
if [ "$(id -u)" != 0 ]; then
  exec "$program" --gtest_filter="$filter"
fi
as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
if ! as_user test -x "$program"; then
  echo "as_unprivileged_user.sh: user 65534 cannot run $program (a folder above it keeps others out)" >&2
  exit 1
fi
scratch=$(mktemp -d /tmp/zelbo-as-user.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
chown 65534:65534 "$scratch"
TMPDIR=$scratch as_user "$program" --gtest_filter="$filter"
