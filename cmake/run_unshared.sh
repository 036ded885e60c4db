#!/bin/sh
# Runs a test program in a private user and mount namespace, where its read-only tests mount
# their own folders read-only (store/read_only_test_util.h): such a folder refuses even root,
# which ignores file permissions. QUOR_READ_ONLY_RUN makes those tests fail, not skip, when they
# cannot make a folder read-only. Exit status 77 (skipped) where the system allows no private
# namespace.
unshare -rm true 2>/dev/null || exit 77
QUOR_READ_ONLY_RUN=1
export QUOR_READ_ONLY_RUN
exec unshare -rm "$@"
