#!/usr/bin/env bash
# A run through sudo hands what it made in the checkout back to the user who
# ran sudo, so that user's later `cmake --build` and `git clean -fdx` work;
# and nothing more: not without sudo, not for sudo to root, not a checkout of
# someone else's, never a link's target.
#   hand_back_test.sh COMMON_SH
set -euo pipefail
source "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

user=65534 group=65534
checkout=$work/checkout
outside=$work/outside
outside_folder=$work/outside-folder
owners() { find "$checkout" "$outside" "$outside_folder" -printf '%P %u:%g\n' | sort; }

# A checkout of OWNER's, with what a run as root leaves in it: a build
# folder with a log, links out of the checkout to a file and to a folder of
# root's elsewhere.
fresh() {
  rm -rf "$checkout" "$outside" "$outside_folder"
  mkdir -p "$checkout/build-asan/Testing"
  : >"$checkout/build-asan/.ninja_log"
  : >"$checkout/build-asan/Testing/LastTest.log"
  : >"$outside"
  ln -s "$outside" "$checkout/build-asan/link"
  mkdir -p "$outside_folder/sub"
  : >"$outside_folder/sub/file"
  ln -s "$outside_folder" "$checkout/build-asan/folder-link"
  chown "$1" "$checkout"
}

# check WHAT SUDO_UID (empty: no sudo) OWNER HANDED(yes|no)
check() {
  local what=$1 sudo_uid=$2 owner=$3 handed=$4
  fresh "$owner"
  (
    if [ -n "$sudo_uid" ]; then export SUDO_UID=$sudo_uid SUDO_GID=$group; else unset SUDO_UID SUDO_GID; fi
    orvel_hand_back "$checkout"
  )
  local left
  left=$(find "$checkout" -mindepth 1 -uid 0 -printf '%P\n' | sort | tr '\n' ' ')
  if [ "$handed" = yes ]; then
    [ -z "$left" ] || fail "$what: still root's: $left"
    [ "$(stat -c %g "$checkout/build-asan/Testing/LastTest.log")" = "$group" ] || fail "$what: the group is not the user's"
  else
    [ "$left" = "build-asan build-asan/.ninja_log build-asan/Testing build-asan/Testing/LastTest.log build-asan/folder-link build-asan/link " ] ||
      fail "$what: handed over: $(owners)"
  fi
  [ "$(stat -c %u "$outside")" = 0 ] || fail "$what: a link's target outside the checkout was handed over"
  # Followed, the link to a folder would hand over what lies in it.
  [ -z "$(find "$outside_folder" ! -uid 0)" ] || fail "$what: a folder outside the checkout was handed over: $(owners)"
}

check "through sudo by the checkout's owner" "$user" "$user:$group" yes
check "without sudo" "" "$user:$group" no
check "through sudo to root" 0 "$user:$group" no
check "through sudo by another user" 1 "$user:$group" no
check "a checkout of root's" "$user" "0:0" no
echo "a sudo run's files go back to the user who ran sudo, and only then"
