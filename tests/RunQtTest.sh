#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Qt Test program for ctest: its output and exit code as they are,
# except that a run in which every test function skipped (QSKIP; Qt Test then
# exits with 0, as for a pass) exits with 77, which ctest shows as skipped.
# A run in which some functions passed and others skipped is a pass; their
# SKIP lines stay in the output. initTestCase and cleanupTestCase are no test
# functions: they pass around skipped ones.
set -uo pipefail
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ] && grep -q '^SKIP   : ' "$output" &&
  ! grep '^PASS   : ' "$output" | grep -qvE '::(initTestCase|cleanupTestCase)\('; then
  exit 77
fi
exit "$status"
