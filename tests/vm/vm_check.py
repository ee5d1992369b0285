#!/usr/bin/python3
"""The whole-PC check's host side: runs one case on a fresh copy of the image
in QEMU, drives the guest through its agent (guest-agent.sh, over the
virtio-9p share), and checks after each reboot what the PC shows: the seat
rules, logind's seats and sessions, each seat's X server and the card it
holds, LightDM's drop-in and log, each card's picture, the engine's reading
of the workplaces, and the service.

  vm_check.py --case a..k --image BASE --kernel K --initrd I --out FOLDER
              --driver VM_DRIVER [--agent guest-agent.sh]
              [--package NEW.deb]   (case i: the package the PC upgrades to)

Every check prints one line, PASS or FAIL, and a FAIL says what it expected
and what it saw. Everything the run saw stays in FOLDER: the serial log,
QEMU's events, the guest's journals and LightDM's logs, the screendumps, and
verdict.txt. Exit status 0 when every check passed.

Nothing here waits a fixed time for the guest: each wait is for a condition
(a file of the agent, a unit's state, a session, a colour on a card), with a
bound only to end a run that hangs.
"""
import argparse
import configparser
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

PCI = "/sys/devices/pci0000:00"
# Fixed PCI slots, so that the paths below are the PC's own at every boot.
SLOT_VGA, SLOT_VIRTIO, SLOT_XHCI, SLOT_THIRD, SLOT_HDA, SLOT_SHARE, SLOT_DISK = 1, 3, 4, 5, 6, 7, 8
USB = f"{PCI}/0000:00:{SLOT_XHCI:02x}.0/usb1"
HUB = f"{USB}/1-1"
CARD_PATHS = {
    "vga": f"{PCI}/0000:00:{SLOT_VGA:02x}.0",
    "virtio": f"{PCI}/0000:00:{SLOT_VIRTIO:02x}.0",
    "third": f"{PCI}/0000:00:{SLOT_THIRD:02x}.0",
}
ACCOUNT = "alice"

# What workplaces 2 and 3 are given when the multiseat mode is on; workplace
# 1 (seat0) keeps the rest: the boot card, the PS/2 keyboard and mouse and
# the HDA sound card.
SEATS_ON = {
    "seat1": [CARD_PATHS["virtio"], HUB],
    "seat2": [CARD_PATHS["third"], f"{USB}/1-2", f"{USB}/1-3"],
}
ACCOUNTS_ON = {"seat1": ACCOUNT}
CARD_SEATS_ON = {"vga": "seat0", "virtio": "seat1", "third": "seat2"}

# The colours the guest paints, each seat its own (guest-setup.sh): the
# account's session, and LightDM's greeter as its background.
GREETER_COLOURS = {"seat0": (0x20, 0x40, 0xA0), "seat1": (0xA0, 0x40, 0x20), "seat2": (0x80, 0x20, 0xA0)}
SESSION_COLOURS = {"seat0": (0x20, 0xC0, 0x40), "seat1": (0xC0, 0xC0, 0x20), "seat2": (0x20, 0xA0, 0xA0)}
PASSWORD = "orvel-check"

# What the service's drop-in holds, section by section, for the accounts of
# the seats: LightDM starts a seat only once logind says it can be
# graphical, and logs the accounts on.
def expected_drop_in(accounts, earlier_release=False):
    # The release before this one wrote the accounts alone.
    sections = {} if earlier_release else {"LightDM": {"logind-check-graphical": "true"}}
    for seat, user in accounts.items():
        sections[f"Seat:{seat}"] = {"autologin-user": user, "autologin-user-timeout": "0"}
    return sections


# The cases: how the seats come (the service's reboot or one started
# elsewhere), the display manager, a card held back at boot, and what
# follows the multiseat boot.
CASES = {
    "a": {},
    "b": {"how": "shutdown elsewhere"},
    "c": {"then": "off"},
    "d": {"then": "hot-plug"},
    # seat0's card (bochs-drm, which drives the third card too) comes up once
    # seat1's X server runs; then seat1's card once seat0's and seat2's do.
    "e": {"late": ("bochs", "seat1")},
    "f": {"late": ("virtio_gpu", "seat0,seat2")},
    # seat0's card (and seat2's) loaded just before the display manager
    # starts: udev places them while it starts.
    "k": {"late": ("bochs", "")},
    "g": {"dm": "gdm", "then": "typed login"},
    "h": {"dm": "sddm", "then": "typed login"},
    "i": {"then": "upgrade"},
    "j": {"then": "power-off"},
}
DISPLAY_MANAGERS = {"lightdm": "/usr/sbin/lightdm", "gdm": "/usr/sbin/gdm3", "sddm": "/usr/bin/sddm"}

BOOT_BOUND = 20 * 60      # seconds: a boot that takes longer hangs
STATE_BOUND = 5 * 60      # a unit, a session or a picture that never comes
REQUEST_BOUND = 5 * 60    # one request of the agent

# The device kinds a workplace is made of, each of which the attachment gives
# a seat rule of its own: cards and their nodes, framebuffers, USB devices,
# input devices, sound cards. (The keyboard's lights and the like follow
# their input device through udev.)
ATTACHED_SUBSYSTEMS = {"drm", "graphics", "usb", "input", "sound"}


def seat_of(path, seats):
    for seat, prefixes in seats.items():
        for prefix in prefixes:
            if path == prefix or path.startswith(prefix + "/"):
                return seat
    return "seat0"


class Verdict:
    def __init__(self, out, label):
        self.file = open(os.path.join(out, "verdict.txt"), "a")
        self.label = label
        self.failed = 0

    def note(self, text):
        line = f"{self.label}: {text}"
        print(line, flush=True)
        self.file.write(line + "\n")
        self.file.flush()

    def check(self, ok, what, expected="", saw=""):
        if ok:
            self.note(f"PASS {what}")
        else:
            self.failed += 1
            self.note(f"FAIL {what}: expected {expected}; saw {saw}")
        return ok


class Qmp:
    """QEMU's machine protocol: commands in turn, events kept with their time."""

    def __init__(self, path, events_log):
        self.sock = socket.socket(socket.AF_UNIX)
        deadline = time.monotonic() + 60
        while True:
            try:
                self.sock.connect(path)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
        self.file = self.sock.makefile("rw")
        self.events = open(events_log, "a")
        self.resets = []  # the guest's reboots, in seconds since the epoch
        self.lock = threading.Lock()
        self.file.readline()  # the greeting
        self.command("qmp_capabilities")

    def command(self, name, **arguments):
        with self.lock:
            self.file.write(json.dumps({"execute": name, "arguments": arguments}) + "\n")
            self.file.flush()
            while True:
                line = self.file.readline()
                if not line:
                    raise RuntimeError(f"QEMU went away during {name}")
                answer = json.loads(line)
                if "event" in answer:
                    # Events wait in the socket until the next command: their
                    # own time stamp says when they happened.
                    stamp = answer.get("timestamp", {})
                    when = stamp.get("seconds", 0) + stamp.get("microseconds", 0) / 1e6
                    if answer["event"] == "RESET":
                        self.resets.append(when)
                    self.events.write(f"{when:.1f} {line}")
                    self.events.flush()
                    continue
                if "error" in answer:
                    raise RuntimeError(f"{name}: {answer['error']}")
                return answer.get("return")


def read_ppm(path):
    """Width, height and the RGB bytes of a binary PPM (QEMU's screendump)."""
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(f"{path}: not an 8-bit PPM")
    return int(fields[1]), int(fields[2]), data[pos:]


def describe_picture(path):
    """What a card shows, from its pixels: (kind, seat, text), kind
    "session" or "greeter" (with the seat whose colour it is), "black",
    "blank" or "other"."""
    width, height, pixels = read_ppm(path)
    total = width * height
    counts = {}
    # Every 7th pixel is plenty to judge a whole screen by its colours.
    for i in range(0, len(pixels) - 2, 3 * 7):
        key = pixels[i:i + 3]
        counts[key] = counts.get(key, 0) + 1
    sampled = sum(counts.values())
    colour, most = max(counts.items(), key=lambda item: item[1])
    share = most / sampled
    rgb = tuple(colour)
    text = f"{width}x{height}, {share:.0%} of it #{colour.hex()}"
    for seat, session in SESSION_COLOURS.items():
        if rgb == session and share >= 0.5:
            return "session", seat, f"{seat}'s session colour ({text})"
    for seat, greeter in GREETER_COLOURS.items():
        if rgb == greeter and share >= 0.5:
            return "greeter", seat, f"{seat}'s greeter colour ({text})"
    if rgb == (0, 0, 0) and share >= 0.9:
        return "black", None, f"black ({text})"
    # One colour but a pointer: a background with nothing drawn on it yet
    # (GDM's login dialog fades in on its background), which is no greeter.
    if share > 0.99:
        return "blank", None, f"blank ({text}, {len(counts)} colours)"
    return "other", None, f"something else ({text}, {len(counts)} colours)"


class Machine:
    def __init__(self, args, out, verdict):
        self.args = args
        self.out = out
        self.verdict = verdict
        self.sockets = tempfile.mkdtemp(prefix="orvel-vm-")
        self.share = os.path.join(out, "guest")
        os.makedirs(os.path.join(self.share, "req"))
        os.makedirs(os.path.join(self.share, "rep"))
        os.makedirs(os.path.join(self.share, "logs"))
        shutil.copy(args.agent, os.path.join(self.share, "guest-agent.sh"))
        shutil.copy(args.driver, os.path.join(self.share, "vm_driver"))
        self.disk = os.path.join(self.sockets, "disk.qcow2")
        subprocess.run(["qemu-img", "create", "-q", "-f", "qcow2", "-F", "raw", "-b",
                        os.path.abspath(args.image), self.disk], check=True)
        self.boot = 0
        self.boot_ids = {}
        # What the drops gave, (class, path) -> workplace, and the accounts
        # written, workplace -> user: what the engine must read back.
        self.given = {}
        self.accounts = {}
        self.sequence = 0
        self.pictures = 0
        self.process = None
        self.qmp = None

    def start(self, append=""):
        a = self.args
        serial = os.path.join(self.sockets, f"serial-{self.boot}.sock")
        command = [
            "qemu-system-x86_64", "-machine", "q35", "-accel", "tcg,thread=multi", "-smp", "4", "-m", "4G",
            "-kernel", a.kernel, "-initrd", a.initrd, "-append", ("root=/dev/vda rw console=ttyS0 " + append).strip(),
            "-nic", "none", "-display", "none", "-vga", "none", "-nodefaults",
            "-drive", f"file={self.disk},if=none,id=disk,format=qcow2",
            "-device", f"virtio-blk-pci,drive=disk,addr={SLOT_DISK:#x}",
            "-device", f"VGA,id=vga,addr={SLOT_VGA:#x}",
            "-device", f"virtio-gpu-pci,id=virtio,addr={SLOT_VIRTIO:#x}",
            "-device", f"bochs-display,id=third,addr={SLOT_THIRD:#x}",
            "-device", f"qemu-xhci,id=xhci,addr={SLOT_XHCI:#x}",
            "-device", "usb-hub,bus=xhci.0,port=1,id=hub",
            # Bound to seat1's card's console: keys sent to that console
            # (input-send-event) reach this keyboard alone.
            "-device", "usb-kbd,bus=xhci.0,port=1.1,id=hubkbd,display=virtio",
            "-device", "usb-mouse,bus=xhci.0,port=1.2,id=hubmouse",
            "-audiodev", "none,id=usbsound",
            "-device", "usb-audio,bus=xhci.0,port=1.3,audiodev=usbsound,id=hubaudio",
            "-device", "usb-kbd,bus=xhci.0,port=2,id=kbd2",
            "-device", "usb-mouse,bus=xhci.0,port=3,id=mouse2",
            "-audiodev", "none,id=hdasound",
            "-device", f"intel-hda,id=hda,addr={SLOT_HDA:#x}",
            "-device", "hda-duplex,bus=hda.0,audiodev=hdasound",
            "-fsdev", f"local,id=share,path={self.share},security_model=none",
            "-device", f"virtio-9p-pci,fsdev=share,mount_tag=orvel,addr={SLOT_SHARE:#x}",
            "-chardev", f"socket,id=serial,path={serial},server=on,wait=off,"
                        f"logfile={os.path.join(self.out, 'serial.log')},logappend=on",
            "-serial", "chardev:serial",
            "-qmp", f"unix:{os.path.join(self.sockets, 'qmp.sock')},server=on,wait=off",
        ]
        with open(os.path.join(self.out, "qemu.txt"), "a") as f:
            f.write(" ".join(command) + "\n")
        self.qemu_log = open(os.path.join(self.out, "qemu.log"), "a")
        self.started = time.time()
        self.process = subprocess.Popen(command, stdout=self.qemu_log, stderr=subprocess.STDOUT)
        self.qmp = Qmp(os.path.join(self.sockets, "qmp.sock"), os.path.join(self.out, "qmp-events.log"))

    def stop(self):
        if self.process and self.process.poll() is None:
            try:
                self.qmp.command("quit")
            except Exception:
                pass
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.sockets, ignore_errors=True)

    def alive(self):
        return self.process.poll() is None

    def power_off_and_on(self, append=""):
        """The power button, the guest's own shutdown to its end, and power on
        again on the same disk; False when the PC never powered off."""
        self.qmp.command("system_powerdown")
        try:
            self.process.wait(timeout=BOOT_BOUND)
        except subprocess.TimeoutExpired:
            return False
        self.qemu_log.close()
        self.start(append)
        return True

    # -- waiting --------------------------------------------------------
    def wait_for(self, condition, bound, what):
        """Polls condition() until it returns a true value; None after bound."""
        deadline = time.monotonic() + bound
        while True:
            value = condition()
            if value:
                return value
            if not self.alive():
                self.verdict.note(f"QEMU ended while waiting for {what}")
                return None
            if time.monotonic() > deadline:
                return None
            time.sleep(0.5)

    def wait_boot(self, number):
        """Waits for the agent of boot `number`; returns seconds since `since`."""
        hello = os.path.join(self.share, f"hello-{number}")
        if not self.wait_for(lambda: os.path.exists(hello), BOOT_BOUND, f"boot {number}"):
            return None
        self.boot = number
        self.sequence = 0
        with open(hello) as f:
            text = f.read().strip()
        match = re.search(r"boot_id=(\S+)", text)
        self.boot_ids[number] = match.group(1).replace("-", "") if match else ""
        return text

    # -- the agent --------------------------------------------------------
    def send(self, script):
        """Hands the agent a request; returns its name."""
        self.sequence += 1
        name = f"{self.boot}-{self.sequence:03d}"
        path = os.path.join(self.share, "req", name)
        with open(path + ".part", "w") as f:
            f.write("set -u\nshare=$ORVEL_SHARE\n" + script + "\n")
        os.rename(path + ".part", path + ".sh")
        return name

    def result(self, name, bound=REQUEST_BOUND):
        rc_path = os.path.join(self.share, "rep", name + ".rc")
        if not self.wait_for(lambda: os.path.exists(rc_path), bound, f"request {name}"):
            return None, self.output(name)
        with open(rc_path) as f:
            return int(f.read().strip() or "1"), self.output(name)

    def output(self, name):
        try:
            with open(os.path.join(self.share, "rep", name + ".out"), errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def run(self, script, bound=REQUEST_BOUND):
        rc, out = self.result(self.send(script), bound)
        return rc, out

    def text(self, script):
        return self.run(script)[1]

    # -- pictures ---------------------------------------------------------
    def screendump(self, card, label):
        self.pictures += 1
        ppm = os.path.join(self.sockets, f"{card}.ppm")
        self.qmp.command("screendump", filename=ppm, device=card)
        described = describe_picture(ppm)
        os.unlink(ppm)
        return described

    def type_text(self, console, text):
        """Keys pressed and released on the keyboard bound to a card's
        console, as a person types."""
        names = {"-": "minus", "\n": "ret", " ": "spc", ".": "dot"}
        for char in text:
            key = {"type": "qcode", "data": names.get(char, char)}
            for down in (True, False):
                self.qmp.command("input-send-event", device=console,
                                 events=[{"type": "key", "data": {"down": down, "key": key}}])
                # A person's pace: the keyboard's queue holds 16 events,
                # and what comes while it is full is lost.
                time.sleep(0.1)

    def keep_picture(self, card, label):
        png = os.path.join(self.out, f"{label}-{card}.png")
        self.qmp.command("screendump", filename=png, device=card, format="png")
        return png


# -- what the guest shows ------------------------------------------------

def udev_devices(machine):
    """Every device udev knows: path -> {"tags", "subsystem", "id_for_seat", "id_seat"}."""
    devices = {}
    for block in machine.text("udevadm info --export-db").split("\n\n"):
        path = None
        entry = {"tags": set(), "subsystem": "", "id_for_seat": "", "id_seat": ""}
        for line in block.splitlines():
            key, _, value = line.partition(": ")
            if key == "P":
                path = "/sys" + value
            elif key == "G":
                entry["tags"].add(value)
            elif key == "E":
                name, _, text = value.partition("=")
                if name == "TAGS":
                    entry["tags"].update(t for t in text.split(":") if t)
                elif name == "SUBSYSTEM":
                    entry["subsystem"] = text
                elif name == "ID_FOR_SEAT":
                    entry["id_for_seat"] = text
                elif name == "ID_SEAT":
                    entry["id_seat"] = text
        if path:
            devices[path] = entry
    return devices


def seat_devices(machine, seat):
    out = machine.text(f"loginctl seat-status {seat} --full --no-pager")
    return set(re.findall(r"(/sys/devices/\S+)", out)), out


def sessions(machine):
    """[{"Id", "Name", "Seat", "Class", "State", "Type", "Service"}] of logind's sessions."""
    script = ("for id in $(loginctl list-sessions --no-legend | awk '{print $1}'); do "
              "echo \"--- $id\"; loginctl show-session \"$id\" -p Id -p Name -p Seat -p Class -p State -p Type "
              "-p Service; done")
    listed = []
    for chunk in machine.text(script).split("--- ")[1:]:
        fields = {}
        for line in chunk.splitlines()[1:]:
            key, _, value = line.partition("=")
            fields[key] = value
        listed.append(fields)
    return listed


def seats_with_sessions(machine, seats):
    listed = sessions(machine)
    present = {s["Seat"] for s in listed if s.get("State") in ("online", "active")}
    return listed if all(seat in present for seat in seats) else None


def plan_seats(mode_on):
    return dict(SEATS_ON) if mode_on else {}


def wait_ready(machine, verdict, mode_on, what):
    """The service and the display manager up, and a session on every seat."""
    for unit in ("morvsvc", "display-manager"):
        state = machine.wait_for(
            lambda: machine.text(f"systemctl is-active {unit}").strip() == "active", STATE_BOUND, unit)
        verdict.check(state, f"{what}: {unit} active", "active",
                      machine.text(f"systemctl is-active {unit}").strip())
    seats = ["seat0"] + sorted(plan_seats(mode_on))
    begun = time.monotonic()
    listed = machine.wait_for(lambda: seats_with_sessions(machine, seats), STATE_BOUND, "sessions")
    verdict.check(listed, f"{what}: a session on each of {', '.join(seats)}",
                  "a session on each seat", sessions(machine))
    return time.monotonic() - begun if listed else None


# Every X server that runs: its seat, the cards it holds open (by their
# device's path) and, from the log it writes, the lines that say which card
# it probed or that it took whatever card came first.
X_SERVERS = r"""
for pid in $(pgrep -x Xorg); do
  echo "=== $pid"
  echo "ARGS $(tr '\0' ' ' </proc/$pid/cmdline)"
  for fd in /proc/$pid/fd/*; do
    target=$(readlink "$fd") || continue
    case "$target" in
      /dev/dri/card*) echo "CARD $(readlink -f /sys/class/drm/${target#/dev/dri/}/device)" ;;
      *.log) echo "LOG $target"
             grep -E 'Platform probe for|using default device|drmSetMaster failed' "$target" | sed 's/^/LINE /' ;;
    esac
  done
done
true
"""


def x_servers(machine):
    servers = []
    for chunk in machine.text(X_SERVERS).split("=== ")[1:]:
        lines = chunk.splitlines()
        server = {"pid": lines[0].strip(), "args": "", "cards": set(), "log": "", "lines": []}
        for line in lines[1:]:
            kind, _, value = line.partition(" ")
            if kind == "ARGS":
                server["args"] = value
            elif kind == "CARD":
                server["cards"].add(value)
            elif kind == "LOG":
                server["log"] = value
            elif kind == "LINE":
                server["lines"].append(value)
        seat = re.search(r"(?:^| )-seat (\S+)", server["args"])
        server["seat"] = seat.group(1) if seat else "seat0"
        servers.append(server)
    return servers


def holds_card(server, card_path, seat_paths):
    """An X server holding the card of `card_path` and no card of another
    seat (`seat_paths`: its seat's cards, which it may take as further
    screens), as its log says too."""
    own = lambda path, cards: any(path == c or path.startswith(c + "/") for c in cards)
    probed = [re.search(r"Platform probe for (\S+)", l).group(1) for l in server["lines"] if "Platform probe for" in l]
    faults = [l for l in server["lines"] if "using default device" in l or "drmSetMaster failed" in l]
    return (any(own(c, [card_path]) for c in server["cards"]) and all(own(c, seat_paths) for c in server["cards"])
            and any(own(p, [card_path]) for p in probed) and all(own(p, seat_paths) for p in probed) and not faults)


def check_x_servers(machine, verdict, seat_cards, mode_on):
    """Each seat's X server alive, one of it, holding its seat's own card;
    with the multiseat mode off every card is seat0's."""
    servers = x_servers(machine)
    for seat, card in seat_cards.items():
        mine = [s for s in servers if s["seat"] == seat]
        paths = [CARD_PATHS[card]] if mode_on else list(CARD_PATHS.values())
        ok = len(mine) == 1 and holds_card(mine[0], CARD_PATHS[card], paths)
        verdict.check(ok, f"{seat}: its X server runs and holds card {card} ({CARD_PATHS[card]})",
                      f"one live X server with -seat {seat} holding {CARD_PATHS[card]}, its log probing it"
                      + (" alone" if mode_on else ", and no card of another seat"),
                      [{"pid": s["pid"], "cards": sorted(s["cards"]), "log": s["log"], "lines": s["lines"]}
                       for s in mine] or f"no live X server; running: {[s['args'] for s in servers]}")


def read_drop_in(text):
    """The drop-in's sections and keys, or the parser's complaint (a
    section or key given twice included)."""
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str
    try:
        parser.read_string(text)
    except configparser.Error as e:
        return f"unreadable: {e}"
    return {section: dict(parser[section]) for section in parser.sections()}


def expected_pictures(mode_on, dm, accounts):
    """card -> (kind, seat): what each card shows once its seat has settled."""
    wanted = {}
    for card, seat in CARD_SEATS_ON.items():
        if not mode_on:
            wanted[card] = ("greeter", "seat0") if card == "vga" else ("black", None)
        elif seat in accounts:
            wanted[card] = ("session", seat)
        elif dm == "lightdm":
            wanted[card] = ("greeter", seat)
        else:
            # GDM's and SDDM's greeters paint their own pictures.
            wanted[card] = ("other", None)
    return wanted


def check_pictures(machine, verdict, label, wanted, seat_of_card):
    for card, want in wanted.items():
        seen = {}

        # A greeter and a session are each where a seat stays: either ends
        # the wait; a black or half-drawn screen does not, unless black (or
        # a display manager's own greeter) is what is wanted.
        def shows():
            kind, seat, text = machine.screendump(card, label)
            seen["text"] = text
            seen["ok"] = (kind, seat) == want
            return seen["ok"] or kind in ("session", "greeter")

        ok = machine.wait_for(shows, STATE_BOUND, f"{card}'s picture") and seen["ok"]
        png = machine.keep_picture(card, label)
        what = f"{want[1]}'s {want[0]}" if want[1] else want[0]
        verdict.check(ok, f"card {card} ({seat_of_card[card]}) shows {what}: {seen.get('text')}"
                      f" [{os.path.basename(png)}]", what, seen.get("text"))


def seat_rule_faults(seat_tagged, seats, saw_rules, earlier_release=False, upgraded=False):
    """The seat rules the attachment must leave, by ID_FOR_SEAT, and those
    of `saw_rules` missing, wrong or unexpected. A rule for each device
    whose seat differs from the one udev gives it from its parent (Debian's
    73-seat-late.rules: a device without a rule of its own takes its
    parent's ID_SEAT): a card, a hub or a USB device given to a workplace
    has its own, and what lies below it follows. The release before this
    one attached every device of a workplace on its own; after an upgrade
    from it, its rules stay as long as they name the right seat."""
    expected_rules = {}
    ruled = {}
    for path in sorted(seat_tagged, key=len):
        d = seat_tagged[path]
        if d["subsystem"] not in ATTACHED_SUBSYSTEMS or not d["id_for_seat"]:
            continue
        parents = (path.rsplit("/", n)[0] for n in range(1, path.count("/")))
        inherited = "seat0" if earlier_release else next((ruled[p] for p in parents if p in ruled), "seat0")
        seat = seat_of(path, seats)
        if seat != inherited:
            ruled[path] = seat
            expected_rules[d["id_for_seat"]] = seat
    seat0_only = {d["id_for_seat"] for path, d in seat_tagged.items()
                  if seat_of(path, seats) == "seat0" and d["id_for_seat"] not in expected_rules}
    missing = {k: v for k, v in expected_rules.items() if saw_rules.get(k) != v}
    own_seat = {d["id_for_seat"]: seat_of(path, seats) for path, d in seat_tagged.items()}
    # A rule that keeps a device of the first workplace on seat0 changes nothing.
    extra = {k: v for k, v in saw_rules.items()
             if k not in expected_rules and not (v == "seat0" and k in seat0_only)
             and not (upgraded and own_seat.get(k) == v)}
    return expected_rules, missing, extra


def check_boot(machine, verdict, mode_on, label, dm="lightdm", accounts=None, configured=True,
               earlier_release=False, upgraded=False):
    """Every check of a PC after its reboot, for the multiseat mode on or off;
    `accounts`: seat -> the account LightDM logs on there; `configured`: the
    workplaces were given their devices (turning the mode off keeps them,
    for the engine to read back)."""
    seats = plan_seats(mode_on)
    accounts = (accounts if accounts is not None else ACCOUNTS_ON) if mode_on else {}
    autologin = accounts if dm == "lightdm" else {}
    all_seats = ["seat0"] + sorted(seats)
    devices = udev_devices(machine)
    seat_tagged = {p: d for p, d in devices.items() if "seat" in d["tags"]}

    # The seat rules logind wrote for the attachment.
    rules_text = machine.text(
        "cd /etc/udev/rules.d && for f in 72-seat-*.rules; do [ -e \"$f\" ] && { echo \"== $f\"; cat \"$f\"; }; done; true")
    saw_rules = {}
    for chunk in rules_text.split("== ")[1:]:
        name, _, body = chunk.partition("\n")
        match = re.search(r'ID_SEAT}="([^"]*)"', body)
        saw_rules[name[len("72-seat-"):-len(".rules")]] = match.group(1) if match else "(none)"
    expected_rules, missing, extra = seat_rule_faults(seat_tagged, seats, saw_rules, earlier_release, upgraded)
    verdict.check(not missing and not extra, f"72-seat rules ({len(saw_rules)} files)",
                  f"{len(expected_rules)} rules {expected_rules}",
                  f"missing or wrong {missing}, unexpected {extra}")

    # logind's seats, each with exactly its devices.
    listed = machine.text("loginctl list-seats --no-legend").split()
    verdict.check(sorted(listed) == all_seats, "logind's seats", all_seats, sorted(listed))
    for seat in all_seats:
        saw, raw = seat_devices(machine, seat)
        expected = {p for p in seat_tagged if seat_of(p, seats) == seat}
        verdict.check(saw == expected, f"{seat}: exactly its {len(expected)} devices",
                      f"{len(expected)} devices",
                      f"{len(saw)}; missing {sorted(expected - saw)}, not its own {sorted(saw - expected)}")
        graphical = machine.text(f"loginctl show-seat {seat} -p CanGraphical --value").strip()
        verdict.check(graphical == "yes", f"{seat}: CanGraphical", "yes", graphical)
        with open(os.path.join(machine.out, f"{label}-seat-status-{seat}.txt"), "w") as f:
            f.write(raw)

    # How the boot got there: a display manager that stopped and was
    # started again, or X servers that died on the way, end right too.
    starts = machine.text("journalctl -b 0 --no-pager -o cat | grep -cE '^Started (lightdm|gdm|sddm)\\.service'").strip()
    # Only the logs this boot wrote: the display manager of the boot before
    # (LightDM's, when a case chose another) leaves its own.
    died = machine.text("find /var/log/lightdm /var/log /var/lib/gdm3/.local/share/xorg -maxdepth 1 "
                        "\\( -name 'x-*.log*' -o -name 'Xorg.*.log*' \\) -newermt \"$(uptime -s)\" 2>/dev/null | "
                        "xargs -r grep -lE 'Fatal server error' | "
                        "xargs -r ls -l --time-style=+%T | awk '{print $6, $7}'").strip()
    verdict.note(f"NOTE {label}: the display manager started {starts} time(s) this boot; "
                 f"X logs with a fatal error: {died.splitlines() or 'none'}")

    # Each seat's X server, alive and on its own card.
    seat_cards = {seat: card for card, seat in CARD_SEATS_ON.items() if mode_on or seat == "seat0"}
    check_x_servers(machine, verdict, seat_cards, mode_on)

    # The drop-in, whole: written while the multiseat mode is on, whatever
    # display manager runs.
    drop_in = "/etc/lightdm/lightdm.conf.d/60-morvsvc-seats.conf"
    rc, text = machine.run(f"cat {drop_in}")
    want = expected_drop_in(accounts, earlier_release) if mode_on else "no drop-in"
    saw = read_drop_in(text) if rc == 0 else "no drop-in"
    verdict.check(saw == want, "the service's LightDM drop-in, whole", want, saw)

    if dm == "lightdm":
        log = machine.text("cat /var/log/lightdm/lightdm.log")
        for seat in all_seats:
            # LightDM names the seat when it chooses the session.
            chose = re.findall(rf"Seat {seat}: Creating (user|greeter) session", log)
            want = ["user"] if seat in autologin else ["greeter"]
            verdict.check(chose == want, f"LightDM: one {want[0]} session on {seat}", want,
                          f"{seat}'s sessions {chose}")

    # The account's automatic login on its own seat, a greeter elsewhere.
    listed = sessions(machine)
    for seat in all_seats:
        here = [s for s in listed if s.get("Seat") == seat]
        if seat in autologin:
            ok = any(s.get("Class") == "user" and s.get("Name") == autologin[seat]
                     and s.get("Service") == "lightdm-autologin" for s in here)
            want = f"{autologin[seat]}'s automatic login"
        else:
            ok = any(s.get("Class") == "greeter" for s in here) and not any(s.get("Class") == "user" for s in here)
            want = "a greeter"
        verdict.check(ok, f"sessions: {want} on {seat}", want,
                      [f"{s.get('Class')}:{s.get('Name')}:{s.get('Service')}" for s in here] or "no session")
    for seat, user in autologin.items():
        elsewhere = [s for s in listed if s.get("Name") == user and s.get("Seat") != seat]
        verdict.check(not elsewhere, f"sessions: {user} on no seat but {seat}", f"{user} on {seat} alone",
                      [f"{s.get('Seat')}:{s.get('Class')}" for s in elsewhere])

    # Each card's picture, once it shows what its seat should.
    check_pictures(machine, verdict, label, expected_pictures(mode_on, dm, autologin),
                   {card: seat if mode_on else "seat0" for card, seat in CARD_SEATS_ON.items()})

    check_engine(machine, verdict, mode_on, label, configured)

    # The service under its unit, holding its delay lock.
    pid = machine.text("systemctl show -p MainPID --value morvsvc").strip()
    state = machine.text("systemctl is-active morvsvc").strip()
    verdict.check(state == "active" and pid not in ("", "0"), "morvsvc active under its unit",
                  "active with a main process", f"{state}, MainPID {pid}")
    locks = machine.text("systemd-inhibit --list --no-pager --no-legend")
    held = [l for l in locks.splitlines() if re.search(rf"\b{pid}\b", l) and "shutdown" in l and "delay" in l]
    verdict.check(held, "morvsvc holds its shutdown delay lock", f"a delay lock on shutdown by pid {pid}",
                  locks.strip() or "no locks")


def device_identity(kind, path):
    """A device as it stays from boot to boot: an input device by its USB
    interface (its HID, input and event numbers are the boot's own), a
    card's output and monitor by the card's PCI device (card and connector
    numbers are the boot's own too), a sound card without its number."""
    interface = re.match(r"^(.*?/\d+-[\d.]+:\d+\.\d+)/", path)
    if interface:
        return kind, interface.group(1)
    if "/drm/" in path:
        return kind, path.split("/drm/")[0] + "/drm" + ("/monitor" if path.endswith("/monitor") else "")
    return kind, re.sub(r"\bcard\d+", "card", path)


def check_engine(machine, verdict, mode_on, label, configured):
    """The engine's reading of the workplaces, device by device and account
    by account, whatever the cards' numbers."""
    rc, out = machine.run(f"cd /var/tmp && $share/vm_driver /opt/tavolabs/orvelmultiseat/libmorvqv.so list")
    with open(os.path.join(machine.out, f"{label}-engine.txt"), "w") as f:
        f.write(out)
    records = {}
    for line in out.splitlines():
        m = re.match(r"DEVICE (\S+) mask=(\d+) path=(\S*)", line)
        if m:
            records[device_identity(m.group(1), m.group(3))] = int(m.group(2))
    stored = dict(SEATS_ON) if configured else {}
    workplaces = {seat: int(seat[4:]) + 1 for seat in stored}
    wrong = []
    for (kind, path), mask in sorted(records.items()):
        seat = seat_of(path, stored)
        if seat != "seat0":
            ok = mask == 1 << (workplaces[seat] - 1)
        else:
            # A hub nobody was given stays shared by every workplace.
            ok = mask == 1 or (kind == "USB_HUB" and mask & 0b111 == 0b111)
        if not ok:
            wrong.append(f"{kind} {path} mask={mask}")
    # Every device the drops gave is read back, with its workplace.
    given = machine.given if configured else {}
    lost = [f"{kind} {path} (workplace {w})" for (kind, path), w in sorted(given.items())
            if records.get((kind, path)) != 1 << (w - 1)]
    verdict.check(rc == 0 and records and not wrong and not lost,
                  f"engine reads back every device ({len(records)} records, {len(given)} given)",
                  "each record's mask its workplace's, every given device among them",
                  f"exit {rc}, wrong: {wrong}, lost or changed: {lost}")
    terminals = {int(m.group(1)): m.group(2).rstrip("\x00")
                 for m in re.finditer(r"^TERMINAL (\d+) user=(.*)$", out, re.M)}
    # Every workplace record the engine keeps: the three in use and any
    # spare one, none with an account but those written.
    want = {n: "" for n in set(terminals) | {1, 2, 3}} if configured else terminals
    for workplace, user in (machine.accounts if configured else {}).items():
        want[workplace] = user
    verdict.check(terminals == want, "engine reads back every workplace's account", want, terminals)
    enabled = re.search(r"STATUS enabled=(\d+)", out)
    verdict.check(enabled and enabled.group(1) == ("1" if mode_on else "0"), "engine reads the multiseat mode",
                  "enabled=" + ("1" if mode_on else "0"), enabled.group(0) if enabled else out[-300:])


def keep_logs(machine, label):
    machine.run(f"""
dir=$share/logs/{label}
mkdir -p "$dir"
units="-u morvsvc -u systemd-logind -u lightdm -u gdm -u sddm -u orvel-late-card -u orvel-early-card"
journalctl --no-pager -o short-monotonic -b 0 $units >"$dir/journal-this-boot.txt"
journalctl --no-pager -o short-monotonic -b -1 $units >"$dir/journal-previous-boot.txt" 2>&1
journalctl --no-pager -o short-monotonic -b 0 >"$dir/journal-all.txt"
cp -r /var/log/lightdm "$dir/lightdm" 2>/dev/null
mkdir -p "$dir/xorg"
cp /var/log/Xorg.*.log /var/lib/gdm3/.local/share/xorg/*.log "$dir/xorg/" 2>/dev/null
loginctl list-sessions --no-pager >"$dir/sessions.txt"
cp -r /var/log/orvel-check "$dir/trace" 2>/dev/null
cp /etc/lightdm/lightdm.conf.d/* "$dir/" 2>/dev/null
true""")


def switch(machine, verdict, arguments, what):
    """Runs the engine as the window's Apply and switch do; returns the request."""
    return machine.send(f"cd /var/tmp && $share/vm_driver /opt/tavolabs/orvelmultiseat/libmorvqv.so apply {arguments}")


def gifts_on(accounts):
    words = [f"--give 2={','.join(SEATS_ON['seat1'])}", f"--give 3={','.join(SEATS_ON['seat2'])}"]
    words += [f"--account {int(seat[4:]) + 1}={user}" for seat, user in accounts.items()]
    return " ".join(words + ["--switch on"])


def check_switch_answer(verdict, out, what):
    """EnableServices' answer: ok, or still pending when the reboot it asked
    for took the PC down, after an Apply that went through."""
    call = re.search(r"SWITCH (ok|failed) after ([\d.]+) s", out)
    faults = [l for l in out.splitlines() if l.startswith("FAIL") or l.startswith("APPLY failed")]
    applied = "APPLY ok" in out and "SWITCH calling" in out
    if call:
        ok = call.group(1) == "ok" and not faults
        saw = f"answered {call.group(1)} after {call.group(2)} s"
    else:
        ok = applied and not faults
        saw = "still pending when the PC went down" if applied else "never called"
    verdict.check(ok, f"the engine's {what}: {saw}", "ok, or pending when the reboot came, after APPLY ok",
                  f"{saw}; {faults or out.strip()[-300:]}")


def boot_and_wait(machine, verdict, number, mode_on, since):
    hello = machine.wait_boot(number)
    if not verdict.check(hello, f"boot {number} reaches the agent", "the agent's hello", "none within the bound"):
        return False
    reached = time.time()
    machine.qmp.command("query-status")  # takes in the events so far
    resets = [r for r in machine.qmp.resets if r >= since]
    if number > 1:
        # A new boot, and the one right after the last: the guest's journal
        # lists the boot before this one as the last boot the check saw.
        boots = re.findall(r"^\s*(-?\d+)\s+([0-9a-f]{32})\s", machine.text("journalctl --list-boots --no-pager"), re.M)
        previous = [b for i, b in boots if i == "-1"]
        current = [b for i, b in boots if i == "0"]
        earlier = [machine.boot_ids[n] for n in range(1, number)]
        verdict.check(machine.boot_ids[number] not in earlier and current == [machine.boot_ids[number]]
                      and previous == [machine.boot_ids[number - 1]],
                      f"boot {number} is a new boot, right after boot {number - 1}",
                      f"boot id {machine.boot_ids[number]} new, after {machine.boot_ids[number - 1]}",
                      f"earlier {earlier}, the journal's boots {boots[-3:]}")
    ready = wait_ready(machine, verdict, mode_on, f"boot {number}")
    if resets:
        start = f"{resets[0] - since:.0f} s after the request the PC reset; its agent ran {reached - resets[0]:.0f} s later"
    else:
        start = f"its agent ran {reached - since:.0f} s after power-on"
    sessions_text = f"a session on every seat {ready:.0f} s after that" if ready is not None else "no session on some seat"
    verdict.note(f"TIME boot {number}: {start} ({hello.split()[0]}), {sessions_text}")
    return True


def choose_display_manager(machine, verdict, dm):
    """The case's display manager, from the next boot on, as Debian's
    packages switch it."""
    unit = {"lightdm": "lightdm", "gdm": "gdm", "sddm": "sddm"}[dm]
    rc, out = machine.run(f"ln -sf /lib/systemd/system/{unit}.service /etc/systemd/system/display-manager.service && "
                          f"echo {DISPLAY_MANAGERS[dm]} >/etc/X11/default-display-manager && systemctl daemon-reload")
    verdict.check(rc == 0, f"{dm} chosen as the display manager", "exit 0", f"exit {rc}: {out.strip()}")


def first_boot_and_multiseat_on(machine, verdict, how, dm, accounts, late_driver=None):
    """Boot 1 with one seat, then the seats of case a or b; ends in boot 2."""
    if not boot_and_wait(machine, verdict, 1, False, machine.started):
        return False
    if late_driver:
        # The drops need every card: the late one too.
        loaded = machine.wait_for(lambda: machine.run(f"[ -d /sys/module/{late_driver} ] && udevadm settle")[0] == 0,
                                  STATE_BOUND, f"{late_driver} loaded")
        verdict.check(loaded, f"boot 1: {late_driver} loaded late", "its module", "none")
    keep_logs(machine, "boot1")
    if dm != "lightdm":
        choose_display_manager(machine, verdict, dm)
    machine.accounts = {int(seat[4:]) + 1: user for seat, user in accounts.items()}
    if how == "service reboot":
        request = switch(machine, verdict, gifts_on(accounts) + " --reboot", "on with a reboot")
        since = time.time()
    else:
        rc, out = machine.result(switch(machine, verdict, gifts_on(accounts), "on"))
        verdict.check(rc == 0, "multiseat on without a reboot", "exit 0", f"exit {rc}: {out.strip()[-500:]}")
        machine.send("systemctl reboot")
        request = None
        since = time.time()
    if not boot_and_wait(machine, verdict, 2, True, since):
        return False
    out = machine.output(request) if request else out
    with open(os.path.join(machine.out, "boot1-switch.txt"), "w") as f:
        f.write(out)
    machine.given = {device_identity(m.group(2), m.group(3)): int(m.group(1))
                     for m in re.finditer(r"^GIVEN workplace=(\d+) (\S+) path=(\S+)$", out, re.M)}
    if request:
        check_switch_answer(verdict, out, "EnableServices(true, true)")
    return True


def hot_plug(machine, verdict):
    """A keyboard added below workplace 2's hub joins seat1, and leaves it when removed."""
    port = f"{HUB}/1-1.4"
    machine.qmp.command("device_add", driver="usb-kbd", bus="xhci.0", port="1.4", id="hotkbd")

    def where():
        found = {}
        for seat in ("seat0", "seat1", "seat2"):
            paths, _ = seat_devices(machine, seat)
            found[seat] = sorted(p for p in paths if p == port or p.startswith(port + "/"))
        return found

    joined = machine.wait_for(lambda: (lambda f: f if f["seat1"] and not f["seat0"] and not f["seat2"] else None)(
        where()), STATE_BOUND, "the added keyboard in seat1")
    verdict.check(joined, "hot-plug: the keyboard added below workplace 2's hub joins seat1",
                  f"devices below {port} in seat1 only", where())
    machine.qmp.command("device_del", id="hotkbd")
    left = machine.wait_for(lambda: (lambda f: f if not any(f.values()) else None)(where()), STATE_BOUND,
                            "the removed keyboard gone")
    verdict.check(left, "hot-plug: the removed keyboard leaves seat1", f"nothing below {port} in any seat", where())


def picture_bytes(machine, card):
    ppm = os.path.join(machine.sockets, f"{card}-raw.ppm")
    machine.qmp.command("screendump", filename=ppm, device=card)
    with open(ppm, "rb") as f:
        data = f.read()
    os.unlink(ppm)
    return data


def typed_login(machine, verdict, dm):
    """alice's name and password typed on seat1's keyboard (the hub's):
    her session starts on seat1, seat0 keeps its greeter."""
    seat0_before = machine.screendump("vga", "typed")
    if dm == "gdm":
        # GDM asks for the name first, then, once PAM asks for it, for the
        # password in the same dialog, which takes no keys in between: the
        # password is typed once the worker has PAM's question (its debug
        # line) and the greeter shows it (a new picture that stays: the
        # spinner has stopped, and GNOME's entries do not blink).
        question = "journalctl -b 0 -o cat | grep -c 'received pam message of type 1 ' || true"
        machine.type_text("virtio", ACCOUNT)
        before = picture_bytes(machine, "virtio")
        asked = int(machine.text(question).strip() or 0)
        machine.type_text("virtio", "\n")

        def password_prompt():
            if int(machine.text(question).strip() or 0) <= asked:
                return False
            shown = picture_bytes(machine, "virtio")
            return shown != before and picture_bytes(machine, "virtio") == shown

        prompted = machine.wait_for(password_prompt, STATE_BOUND, "the password prompt")
        png = machine.keep_picture("virtio", "typed-prompt")
        verdict.check(prompted, f"gdm: the name typed on seat1 brings its password prompt [{os.path.basename(png)}]",
                      "PAM's password question, and a new picture on seat1's card that stays",
                      machine.text("journalctl -b 0 -o cat | grep 'received pam message' | tail -n3"))
    machine.type_text("virtio", PASSWORD + "\n")

    def logged_on():
        return [s for s in sessions(machine) if s.get("Seat") == "seat1" and s.get("Class") == "user"
                and s.get("Name") == ACCOUNT]

    found = machine.wait_for(logged_on, STATE_BOUND, "alice's session on seat1")
    verdict.check(found, f"{dm}: a login typed on seat1's keyboard starts alice's session on seat1",
                  f"a user session of {ACCOUNT} on seat1",
                  [f"{s.get('Seat')}:{s.get('Class')}:{s.get('Name')}:{s.get('Service')}" for s in sessions(machine)])
    check_pictures(machine, verdict, "typed", {"virtio": ("session", "seat1")}, {"virtio": "seat1"})
    seat0 = [s for s in sessions(machine) if s.get("Seat") == "seat0"]
    verdict.check(seat0 and all(s.get("Class") == "greeter" for s in seat0),
                  f"{dm}: seat0 untouched, its greeter alone", "a greeter session on seat0 and no other",
                  [f"{s.get('Class')}:{s.get('Name')}" for s in seat0])
    seat0_after = machine.screendump("vga", "typed")
    png = machine.keep_picture("vga", "typed")
    verdict.check(seat0_after[0] == seat0_before[0] and seat0_after[0] != "session",
                  f"{dm}: seat0's card still shows its greeter: {seat0_after[2]} [{os.path.basename(png)}]",
                  seat0_before[2], seat0_after[2])


def upgrade(machine, verdict, package):
    """The earlier release with a password it stored in clear text,
    upgraded with apt: the password goes without a save, the seats stay."""
    settings = "/etc/morvsvc/morvqv_settings.json"
    shutil.copy(package, os.path.join(machine.share, "package.deb"))
    # The engine writes the file pretty-printed: "DefaultPassword" : "".
    rc, out = machine.run(f"""sed -i 's/"DefaultPassword"[[:space:]]*:[[:space:]]*""/"DefaultPassword" : "s3cret-Pw"/' {settings}
grep -c s3cret-Pw {settings}""")
    verdict.check(rc == 0, "upgrade: the earlier release's file holds a clear-text password", "s3cret-Pw in it",
                  out.strip())
    before = machine.text("dpkg-query -W -f='${Version}' orvel-multiseat").strip()
    rc, out = machine.run("DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q "
                          "--no-install-recommends $share/package.deb")
    with open(os.path.join(machine.out, "upgrade-apt.txt"), "w") as f:
        f.write(out)
    after = machine.text("dpkg-query -W -f='${Version}' orvel-multiseat").strip()
    unpacked = re.search(r"Unpacking orvel-multiseat \((\S+)\) over \((\S+)\)", out)
    verdict.check(rc == 0 and unpacked and unpacked.group(1) != unpacked.group(2) and after != before,
                  f"upgrade: apt upgrades {before} to {after}", "Unpacking orvel-multiseat (new) over (old)",
                  f"exit {rc}, {unpacked.group(0) if unpacked else out.strip()[-300:]}")
    gone = machine.wait_for(lambda: machine.run(f"! grep -q s3cret-Pw {settings} && grep -q DefaultPassword {settings}")[0] == 0,
                            STATE_BOUND, "the password gone")
    verdict.check(gone, "upgrade: the clear-text password is gone from the file, no save made",
                  "no s3cret-Pw, the key kept", machine.text(f"cat {settings}"))
    state = machine.wait_for(lambda: machine.text("systemctl is-active morvsvc").strip() == "active",
                             STATE_BOUND, "morvsvc after the upgrade")
    verdict.check(state, "upgrade: morvsvc active again", "active", machine.text("systemctl is-active morvsvc"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("--image", required=True)
    parser.add_argument("--kernel", required=True)
    parser.add_argument("--initrd", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--package", help="case i: the package the PC upgrades to")
    parser.add_argument("--agent", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "guest-agent.sh"))
    args = parser.parse_args()
    case = CASES[args.case]
    if case.get("then") == "upgrade" and not args.package:
        parser.error("case i needs --package")
    # Stopped from outside, the run still stops its QEMU and says so.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped by SIGTERM"))
    os.makedirs(args.out, exist_ok=True)
    verdict = Verdict(args.out, f"case {args.case}")
    load = os.getloadavg()
    verdict.note(f"LOAD at start {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} on {os.cpu_count()} cores")
    dm = case.get("dm", "lightdm")
    then = case.get("then")
    accounts = ACCOUNTS_ON if dm == "lightdm" else {}
    append = ""
    if "late" in case:
        driver, after = case["late"]
        append = (f"modprobe.blacklist={driver} orvel.late-driver={driver} orvel.late-after={after}" if after
                  else f"modprobe.blacklist={driver} orvel.early-driver={driver}")
    machine = Machine(args, args.out, verdict)
    try:
        machine.start(append)
        how = case.get("how", "service reboot")
        if first_boot_and_multiseat_on(machine, verdict, how, dm, accounts, case.get("late", (None,))[0]):
            if "late" in case:
                late = machine.text("journalctl -b 0 -u orvel-late-card -u orvel-early-card --no-pager -o cat | grep loading")
                verdict.note(f"the late card: {late.strip() or 'no line of orvel-late-card'}")
            check_boot(machine, verdict, True, "boot2", dm, accounts, earlier_release=then == "upgrade")
            keep_logs(machine, "boot2")
            if then == "hot-plug":
                hot_plug(machine, verdict)
                keep_logs(machine, "boot2-hotplug")
            elif then == "typed login":
                typed_login(machine, verdict, dm)
                keep_logs(machine, "boot2-typed")
            elif then == "off":
                request = switch(machine, verdict, "--switch off --reboot", "off with a reboot")
                since = time.time()
                if boot_and_wait(machine, verdict, 3, False, since):
                    out = machine.output(request)
                    with open(os.path.join(machine.out, "boot2-switch.txt"), "w") as f:
                        f.write(out)
                    check_switch_answer(verdict, out, "EnableServices(false, true)")
                    check_boot(machine, verdict, False, "boot3", dm, accounts)
                    keep_logs(machine, "boot3")
            elif then in ("upgrade", "power-off"):
                if then == "upgrade":
                    upgrade(machine, verdict, args.package)
                    machine.send("systemctl reboot")
                    since = time.time()
                    powered = True
                else:
                    since = time.time()
                    powered = machine.power_off_and_on(append)
                    verdict.check(powered, "power-off: the PC powers off on the power button", "QEMU ended",
                                  "still running")
                if powered and boot_and_wait(machine, verdict, 3, True, since):
                    check_boot(machine, verdict, True, "boot3", dm, accounts, upgraded=then == "upgrade")
                    if then == "upgrade":
                        text = machine.text("cat /etc/morvsvc/morvqv_settings.json")
                        verdict.check("s3cret-Pw" not in text, "upgrade: no password after the reboot either",
                                      "no s3cret-Pw", text)
                    keep_logs(machine, "boot3")
    finally:
        load = os.getloadavg()
        verdict.note(f"LOAD at end {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}")
        machine.stop()
    verdict.note(f"{'PASSED' if verdict.failed == 0 else f'FAILED ({verdict.failed} checks)'}")
    return 0 if verdict.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
