# Shared by the README commands: install what is missing, then configure and build.
# Sourced, not run.

ORVEL_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

ORVEL_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qttools5-dev qttools5-dev-tools
  libsdbus-c++-dev libsdbus-c++-bin libsystemd-dev libudev-dev libusb-1.0-0-dev
  libboost1.81-all-dev libboost-json1.81-dev
  libprotobuf-dev protobuf-compiler libzip-dev libssl-dev
  umockdev libumockdev-dev dbus-daemon dbus-bin xvfb xauth xdotool pciutils
  libgtest-dev libgmock-dev libbenchmark-dev python3-dbus valgrind
  python3-cryptography python3-protobuf
  libdbus-1-dev libpolkit-gobject-1-dev libfontconfig-dev systemd zip
  qttranslations5-l10n lintian desktop-file-utils file lightdm strace
  # udevadm, for the real-logind tests: udev's own path_id and seat rules
  # over the test beds (the tests never start its daemon).
  udev
)

# The tests and the demo run programs as other users and hand files to them,
# which only root may: for anyone else the scripts stop at once.
orvel_require_root() {
  [ "$(id -u)" -eq 0 ] && return 0
  echo "$0: run it as root, for example with sudo $0: the tests and the demo act as other users, which only root may" >&2
  exit 1
}

# Run through sudo, the scripts hand what they made in the checkout back to
# the user who ran sudo: else that user's `cmake --build`, `git clean -fdx`
# and the next run's build log fail on root's files. Only for a checkout of
# that user's own; links are handed over themselves, never their targets.
#   orvel_hand_back [FOLDER]   (the checkout by default)
orvel_hand_back() {
  local top=${1:-$ORVEL_TOP}
  [ -n "${SUDO_UID:-}" ] && [ "$SUDO_UID" != 0 ] || return 0
  [ "$(stat -c %u "$top")" = "$SUDO_UID" ] || return 0
  find "$top" -xdev -uid 0 -exec chown -h "$SUDO_UID:${SUDO_GID:-$SUDO_UID}" {} + || true
}

# apt-get that waits up to half an hour for another apt (an unattended
# upgrade, a second run of these scripts) instead of failing at once. dpkg's
# lock waits through DPkg::Lock::Timeout; the lock of the package lists,
# which `update` takes, does not (apt 2.6), so a run that found it held is
# tried again.
#   orvel_apt_get ARGS...   (as apt-get's)
orvel_apt_get() {
  local deadline=$((SECONDS + 1800)) said status told=no
  said=$(mktemp)
  while :; do
    status=0
    LC_ALL=C apt-get -o DPkg::Lock::Timeout=1800 "$@" 2>"$said" || status=$?
    if [ "$status" -ne 0 ] && [ "$SECONDS" -lt "$deadline" ] && grep -q '^E: Could not get lock' "$said"; then
      if [ "$told" = no ]; then
        echo "Waiting for another apt to finish: $(grep -m1 '^E: Could not get lock' "$said" | cut -c4-)" >&2
        told=yes
      fi
      sleep 1
      continue
    fi
    cat "$said" >&2
    rm -f "$said"
    return "$status"
  done
}

orvel_install_deps() {
  local missing=()
  local p
  for p in "${ORVEL_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  # The tests run only LightDM's parser of its configuration. Its package
  # starts nothing, but on a machine without a display manager it makes
  # itself the one of the next boot: that choice is undone.
  local display_manager=yes
  [ -e /etc/X11/default-display-manager ] || display_manager=no
  orvel_apt_get update -qq
  DEBIAN_FRONTEND=noninteractive orvel_apt_get install -y -qq --no-install-recommends "${missing[@]}"
  if [ "$display_manager" = no ] && [[ " ${missing[*]} " == *" lightdm "* ]]; then
    systemctl disable --quiet lightdm.service 2>/dev/null || true
  fi
}

# orvel_build DIR [cmake options...]
orvel_build() {
  local dir=$1; shift
  cmake -S "$ORVEL_TOP" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -- -k 0
}

# What a script started in the background, stopped at its end: it keeps its
# own `trap orvel_stop_all EXIT`.
orvel_pids=()
orvel_stop_all() {
  local p
  for p in "${orvel_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}

# For the demos: a heading, and waiting for a name on the (private) system bus.
# NameHasOwner asks the bus itself; busctl status also reads the owner's
# /proc entry, which fails under umockdev.
step() { printf '\n== %s\n' "$*"; }
on_bus() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:"$1" 2>/dev/null | grep -q "boolean true"
}
# wait_for_name NAME [PID]: for 20 s at most, and no longer than process PID,
# which is to take the name, runs.
wait_for_name() {
  local i
  for i in $(seq 400); do
    on_bus "$1" && return 0
    if [ -n "${2:-}" ] && ! kill -0 "$2" 2>/dev/null; then
      echo "$1 did not appear on the bus: its process ended" >&2
      return 1
    fi
    sleep 0.05
  done
  echo "$1 did not appear on the bus within 20 s" >&2
  return 1
}
