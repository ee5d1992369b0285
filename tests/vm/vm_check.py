#!/usr/bin/python3
"""The whole-PC check's host side: runs one case on a fresh copy of the image
in QEMU, drives the guest through its agent (guest-agent.sh, over the
virtio-9p share), and checks after each reboot what the PC shows: the seat
rules, logind's seats and sessions, LightDM's drop-in and log, each card's
picture, the engine's reading of the workplaces, and the service.

  vm_check.py --case a|b|c|d --image BASE --kernel K --initrd I --out FOLDER
              --driver VM_DRIVER [--agent guest-agent.sh]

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

# The colours the guest paints: the account's session its own, LightDM's
# greeter its background (both set in the image).
SESSION_COLOUR = (0x20, 0xC0, 0x40)
GREETER_COLOUR = (0x20, 0x40, 0xA0)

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
    """What a card shows, from its pixels: ("session"|"greeter"|"black"|"other", text)."""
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
    if rgb == SESSION_COLOUR and share >= 0.5:
        return "session", f"the account's session colour ({text})"
    if rgb == GREETER_COLOUR and share >= 0.5:
        return "greeter", f"LightDM's greeter ({text})"
    if rgb == (0, 0, 0) and share >= 0.9:
        return "black", f"black ({text})"
    return "other", f"something else ({text}, {len(counts)} colours)"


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
        self.sequence = 0
        self.pictures = 0
        self.process = None
        self.qmp = None

    def start(self):
        a = self.args
        serial = os.path.join(self.sockets, "serial.sock")
        command = [
            "qemu-system-x86_64", "-machine", "q35", "-accel", "tcg,thread=multi", "-smp", "4", "-m", "4G",
            "-kernel", a.kernel, "-initrd", a.initrd, "-append", "root=/dev/vda rw console=ttyS0",
            "-nic", "none", "-display", "none", "-vga", "none", "-nodefaults",
            "-drive", f"file={self.disk},if=none,id=disk,format=qcow2",
            "-device", f"virtio-blk-pci,drive=disk,addr={SLOT_DISK:#x}",
            "-device", f"VGA,id=vga,addr={SLOT_VGA:#x}",
            "-device", f"virtio-gpu-pci,id=virtio,addr={SLOT_VIRTIO:#x}",
            "-device", f"bochs-display,id=third,addr={SLOT_THIRD:#x}",
            "-device", f"qemu-xhci,id=xhci,addr={SLOT_XHCI:#x}",
            "-device", "usb-hub,bus=xhci.0,port=1,id=hub",
            "-device", "usb-kbd,bus=xhci.0,port=1.1,id=hubkbd",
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
                        f"logfile={os.path.join(self.out, 'serial.log')}",
            "-serial", "chardev:serial",
            "-qmp", f"unix:{os.path.join(self.sockets, 'qmp.sock')},server=on,wait=off",
        ]
        with open(os.path.join(self.out, "qemu.txt"), "w") as f:
            f.write(" ".join(command) + "\n")
        self.qemu_log = open(os.path.join(self.out, "qemu.log"), "w")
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
            return f.read().strip()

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
        kind, text = describe_picture(ppm)
        os.unlink(ppm)
        return kind, text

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
    """[{"Id", "Name", "Seat", "Class", "State", "Type"}] of logind's sessions."""
    script = ("for id in $(loginctl list-sessions --no-legend | awk '{print $1}'); do "
              "echo \"--- $id\"; loginctl show-session \"$id\" -p Id -p Name -p Seat -p Class -p State -p Type; done")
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
    """The service and LightDM up, and a session on every seat."""
    for unit in ("morvsvc", "lightdm"):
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


def check_boot(machine, verdict, mode_on, label, configured=True):
    """Every check of a PC after its reboot, for the multiseat mode on or off;
    `configured`: the workplaces were given their devices (turning the mode
    off keeps them, for the engine to read back)."""
    seats = plan_seats(mode_on)
    accounts = ACCOUNTS_ON if mode_on else {}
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
    expected_rules = {}
    seat0_only = set()
    for path, d in seat_tagged.items():
        seat = seat_of(path, seats)
        if seat != "seat0" and d["subsystem"] in ATTACHED_SUBSYSTEMS and d["id_for_seat"]:
            expected_rules[d["id_for_seat"]] = seat
    for path, d in seat_tagged.items():
        if seat_of(path, seats) == "seat0" and d["id_for_seat"] not in expected_rules:
            seat0_only.add(d["id_for_seat"])
    missing = {k: v for k, v in expected_rules.items() if saw_rules.get(k) != v}
    # A rule that keeps a device of the first workplace on seat0 changes nothing.
    extra = {k: v for k, v in saw_rules.items()
             if k not in expected_rules and not (v == "seat0" and k in seat0_only)}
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

    # The drop-in, and what LightDM made of it.
    drop_in = "/etc/lightdm/lightdm.conf.d/60-morvsvc-seats.conf"
    rc, text = machine.run(f"cat {drop_in}")
    saw_logins = {}
    if rc == 0:
        parser = configparser.ConfigParser(interpolation=None)
        parser.read_string(text)
        for section in parser.sections():
            if section.startswith("Seat:"):
                saw_logins[section[5:]] = parser[section].get("autologin-user", "")
    verdict.check(saw_logins == accounts and (rc == 0) == bool(accounts),
                  "drop-in's automatic logins", accounts or "no drop-in",
                  saw_logins if rc == 0 else "no drop-in")
    log = machine.text("cat /var/log/lightdm/lightdm.log")
    for seat in all_seats:
        x = re.search(rf"(/usr/bin/X|Xorg)\b[^\n]* -seat {seat}\b", log)
        verdict.check(x, f"LightDM: an X server on {seat}", f"an X server started with -seat {seat}",
                      "none in lightdm.log")
        # LightDM names the seat when it chooses the session, and the account
        # when the automatic login's session starts.
        chose = re.findall(rf"Seat {seat}: Creating (user|greeter) session", log)
        if seat in accounts:
            login = re.search(rf"Started with service 'lightdm-autologin', username '{accounts[seat]}'", log)
            verdict.check(chose == ["user"] and login, f"LightDM: automatic login of {accounts[seat]} on {seat}",
                          f"a user session on {seat}, started by lightdm-autologin for {accounts[seat]}",
                          f"{seat}'s sessions {chose}, " + ("the login started" if login else "no automatic login"))
        else:
            verdict.check(chose == ["greeter"], f"LightDM: a greeter on {seat}", "a greeter session",
                          f"{seat}'s sessions {chose}")

    # The account's session on its seat, a greeter elsewhere.
    listed = sessions(machine)
    for seat in all_seats:
        here = [s for s in listed if s.get("Seat") == seat]
        if seat in accounts:
            ok = any(s.get("Class") == "user" and s.get("Name") == accounts[seat] for s in here)
            want = f"{accounts[seat]}'s session"
        else:
            ok = any(s.get("Class") == "greeter" for s in here) and not any(s.get("Class") == "user" for s in here)
            want = "a greeter"
        verdict.check(ok, f"sessions: {want} on {seat}", want,
                      [f"{s.get('Class')}:{s.get('Name')}" for s in here] or "no session")

    # Each card's picture, once it shows what its seat should.
    for card, seat in CARD_SEATS_ON.items():
        if mode_on:
            want = "session" if seat in accounts else "greeter"
        else:
            want = "greeter" if card == "vga" else "no session"
        seen = {}

        def matches(kind):
            return kind == want or (want == "no session" and kind != "session")

        # A greeter and a session are each where a seat stays: either ends
        # the wait; a black or half-drawn screen does not.
        def shows():
            kind, text = machine.screendump(card, label)
            seen["text"] = text
            seen["ok"] = matches(kind)
            return seen["ok"] or kind in ("session", "greeter")

        ok = machine.wait_for(shows, STATE_BOUND, f"{card}'s picture") and seen["ok"]
        png = machine.keep_picture(card, label)
        verdict.check(ok, f"card {card} ({seat if mode_on else 'seat0'}) shows {want}: {seen.get('text')}"
                      f" [{os.path.basename(png)}]", want, seen.get("text"))

    # The engine's reading of the workplaces, whatever the cards' numbers.
    rc, out = machine.run(f"cd /var/tmp && $share/vm_driver /opt/tavolabs/orvelmultiseat/libmorvqv.so list")
    with open(os.path.join(machine.out, f"{label}-engine.txt"), "w") as f:
        f.write(out)
    wrong = []
    count = 0
    stored = dict(SEATS_ON) if configured else {}
    workplaces = {seat: int(seat[4:]) + 1 for seat in stored}
    for line in out.splitlines():
        m = re.match(r"DEVICE (\S+) mask=(\d+) path=(\S*)", line)
        if not m:
            continue
        count += 1
        kind, mask, path = m.group(1), int(m.group(2)), m.group(3)
        seat = seat_of(path, stored)
        if seat != "seat0":
            ok = mask == 1 << (workplaces[seat] - 1)
        else:
            # A hub nobody was given stays shared by every workplace.
            ok = mask == 1 or (kind == "USB_HUB" and mask & 0b111 == 0b111)
        if not ok:
            wrong.append(f"{kind} {path} mask={mask}")
    enabled = re.search(r"STATUS enabled=(\d+)", out)
    verdict.check(rc == 0 and count > 0 and not wrong, f"engine reads back every workplace ({count} records)",
                  "each record's mask its workplace's", f"exit {rc}, wrong: {wrong}")
    verdict.check(enabled and enabled.group(1) == ("1" if mode_on else "0"), "engine reads the multiseat mode",
                  "enabled=" + ("1" if mode_on else "0"), enabled.group(0) if enabled else out[-300:])

    # The service under its unit, holding its delay lock.
    pid = machine.text("systemctl show -p MainPID --value morvsvc").strip()
    state = machine.text("systemctl is-active morvsvc").strip()
    verdict.check(state == "active" and pid not in ("", "0"), "morvsvc active under its unit",
                  "active with a main process", f"{state}, MainPID {pid}")
    locks = machine.text("systemd-inhibit --list --no-pager --no-legend")
    held = [l for l in locks.splitlines() if re.search(rf"\b{pid}\b", l) and "shutdown" in l and "delay" in l]
    verdict.check(held, "morvsvc holds its shutdown delay lock", f"a delay lock on shutdown by pid {pid}",
                  locks.strip() or "no locks")


def keep_logs(machine, label):
    machine.run(f"""
dir=$share/logs/{label}
mkdir -p "$dir"
journalctl --no-pager -o short-monotonic -b 0 -u morvsvc -u systemd-logind -u lightdm >"$dir/journal-this-boot.txt"
journalctl --no-pager -o short-monotonic -b -1 -u morvsvc -u systemd-logind -u lightdm >"$dir/journal-previous-boot.txt" 2>&1
journalctl --no-pager -o short-monotonic -b 0 >"$dir/journal-all.txt"
cp -r /var/log/lightdm "$dir/lightdm" 2>/dev/null
loginctl list-sessions --no-pager >"$dir/sessions.txt"
cp /etc/lightdm/lightdm.conf.d/* "$dir/" 2>/dev/null
true""")


def switch(machine, verdict, arguments, what):
    """Runs the engine as the window's Apply and switch do; returns the request."""
    return machine.send(f"cd /var/tmp && $share/vm_driver /opt/tavolabs/orvelmultiseat/libmorvqv.so apply {arguments}")


def gifts_on():
    return (f"--give 2={','.join(SEATS_ON['seat1'])} --give 3={','.join(SEATS_ON['seat2'])} "
            f"--account 2={ACCOUNT} --switch on")


def boot_and_wait(machine, verdict, number, mode_on, since):
    hello = machine.wait_boot(number)
    if not verdict.check(hello, f"boot {number} reaches the agent", "the agent's hello", "none within the bound"):
        return False
    reached = time.time()
    machine.qmp.command("query-status")  # takes in the events so far
    resets = [r for r in machine.qmp.resets if r >= since]
    ready = wait_ready(machine, verdict, mode_on, f"boot {number}")
    if resets:
        start = f"{resets[0] - since:.0f} s after the request the PC reset; its agent ran {reached - resets[0]:.0f} s later"
    else:
        start = f"its agent ran {reached - since:.0f} s after power-on"
    sessions_text = f"a session on every seat {ready:.0f} s after that" if ready is not None else "no session on some seat"
    verdict.note(f"TIME boot {number}: {start} ({hello.split()[0]}), {sessions_text}")
    return True


def first_boot_and_multiseat_on(machine, verdict, how):
    """Boot 1 with one seat, then the seats of case a or b; ends in boot 2."""
    if not boot_and_wait(machine, verdict, 1, False, machine.started):
        return False
    keep_logs(machine, "boot1")
    if how == "service reboot":
        request = switch(machine, verdict, gifts_on() + " --reboot", "on with a reboot")
        since = time.time()
    else:
        rc, out = machine.result(switch(machine, verdict, gifts_on(), "on"))
        verdict.check(rc == 0, "multiseat on without a reboot", "exit 0", f"exit {rc}: {out.strip()[-500:]}")
        machine.send("systemctl reboot")
        request = None
        since = time.time()
    if not boot_and_wait(machine, verdict, 2, True, since):
        return False
    if request:
        out = machine.output(request)
        with open(os.path.join(machine.out, "boot1-switch.txt"), "w") as f:
            f.write(out)
        call = re.search(r"SWITCH (ok|failed) after ([\d.]+) s", out)
        verdict.note("the engine's EnableServices(true, true) " +
                     (f"answered {call.group(1)} after {call.group(2)} s" if call else "had not answered when the PC went down"))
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", required=True, choices="abcd")
    parser.add_argument("--image", required=True)
    parser.add_argument("--kernel", required=True)
    parser.add_argument("--initrd", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--agent", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "guest-agent.sh"))
    args = parser.parse_args()
    # Stopped from outside, the run still stops its QEMU and says so.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped by SIGTERM"))
    os.makedirs(args.out, exist_ok=True)
    verdict = Verdict(args.out, f"case {args.case}")
    load = os.getloadavg()
    verdict.note(f"LOAD at start {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} on {os.cpu_count()} cores")
    machine = Machine(args, args.out, verdict)
    try:
        machine.start()
        how = "shutdown elsewhere" if args.case == "b" else "service reboot"
        if first_boot_and_multiseat_on(machine, verdict, how):
            check_boot(machine, verdict, True, "boot2")
            keep_logs(machine, "boot2")
            if args.case == "d":
                hot_plug(machine, verdict)
                keep_logs(machine, "boot2-hotplug")
            elif args.case == "c":
                request = switch(machine, verdict, "--switch off --reboot", "off with a reboot")
                since = time.time()
                if boot_and_wait(machine, verdict, 3, False, since):
                    with open(os.path.join(machine.out, "boot2-switch.txt"), "w") as f:
                        f.write(machine.output(request))
                    check_boot(machine, verdict, False, "boot3")
                    keep_logs(machine, "boot3")
    finally:
        load = os.getloadavg()
        verdict.note(f"LOAD at end {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}")
        machine.stop()
    verdict.note(f"{'PASSED' if verdict.failed == 0 else f'FAILED ({verdict.failed} checks)'}")
    return 0 if verdict.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
