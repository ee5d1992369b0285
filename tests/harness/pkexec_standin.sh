#!/bin/sh
# Stand-in for /usr/bin/pkexec in tests (the control program takes it from
# ORVEL_PKEXEC). It runs the program named by its absolute path as the caller
# (the tests run as root) with PKEXEC_UID set to the caller's id, as pkexec
# does; unlike pkexec it keeps the environment, so the program sees the
# test's settings (ORVEL_DUMP_ROOT, the private bus).
#   PKEXEC_STANDIN_RECORD  a file that gets one line per call: its arguments
#   PKEXEC_STANDIN_EXIT    end with this status without running anything
#                          (126: the administrator dismissed the dialog)
set -eu
if [ -n "${PKEXEC_STANDIN_RECORD:-}" ]; then
  printf '%s\n' "$*" >>"$PKEXEC_STANDIN_RECORD"
fi
if [ -n "${PKEXEC_STANDIN_EXIT:-}" ]; then
  exit "$PKEXEC_STANDIN_EXIT"
fi
case ${1:-} in
  /*) ;;
  *) echo "pkexec stand-in: the program must be given by its absolute path" >&2; exit 127 ;;
esac
PKEXEC_UID=$(id -u)
export PKEXEC_UID
exec "$@"
