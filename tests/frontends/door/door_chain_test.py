#!/usr/bin/env python3
"""kepl as a board's door, behind the chain a caller reaches it through, all on 127.0.0.1: a
caller of the test's own reads the bytes and interprets them as an 80x25 code page 437 screen
(pyte), sends keys, telnet negotiation or hangs up.

    door_chain_test.py KEPL CASE

stdio: kepl --door stdio behind socat, the caller's terminal silent: the first bytes within
1.5 s, code page 437 only, cursor moves within 80x25, the 16 colours only; telnet negotiation at
1 s ends nothing, the key at 3 s does, and the closing lines follow with CR LF, status 0.
door32: the same through a DOOR32.SYS naming a socket kepl inherits. cterm: a caller answering
as CTerm gets 24-bit colours and plays until its key. hangup: the caller hangs up and kepl ends
within a second by status 74, not a signal. stdio_hangup: the same on standard input and
output, behind socat and on pipes, at the input's end and at a write to a closed output. baud:
--baud 9600 --duration 4 sends at most about 1,100 bytes a second and ends within 3.5 to 6.5 s.
refusals: an ASCII caller is told in one line, and a DOOR32.SYS naming a handle that is not a
socket is refused, as is raw video onto standard output where the caller is.
"""
import os
import re
import select
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from program import CLOSING_LINES, DEADLINE, check, run_case  # noqa: E402

import pyte  # noqa: E402

CTERM = b"\x1b[=67;84;101;114;109;1;318c"
NEGOTIATION = b"\xff\xfb\x01\xff\xfb\x03\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"


class Caller:
    """The caller's end of a connection: everything read is kept with the time it came."""

    def __init__(self, sock, answer=None):
        self.sock, self.answer, self.stream, self.first_at = sock, answer, b"", None
        self.start = time.monotonic()

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if not select.select([self.sock], [], [], 0.02)[0]:
                continue
            try:
                data = self.sock.recv(1 << 16)
            except ConnectionError:
                return False
            if not data:
                return False
            if self.first_at is None:
                self.first_at = time.monotonic() - self.start
            self.stream += data
            if self.answer and b"\x1b[c" in self.stream:
                self.sock.sendall(self.answer)
                self.answer = None
        return True

    def read_to_end(self):
        while self.pump(0.5):
            check(time.monotonic() - self.start < DEADLINE, "the connection never closed")


def screen_of(stream):
    screen = pyte.Screen(80, 25)
    pyte.Stream(screen).feed(stream.decode("cp437"))
    return screen


def check_board_bytes(stream, sixteen):
    check(b"\xe2" not in stream, "UTF-8 sent to a code page 437 caller")
    for row, column in re.findall(rb"\x1b\[(\d*);?(\d*)H", stream):
        check(1 <= int(row or 1) <= 25 and 1 <= int(column or 1) <= 80,
              "a cursor move off the 80x25 screen: %r;%r" % (row, column))
    if sixteen:
        for params in re.findall(rb"\x1b\[([\d;]*)m", stream):
            for number in (int(p) for p in params.split(b";") if p):
                check(number in (0, 1, 5) or 30 <= number <= 37 or 40 <= number <= 47,
                      "SGR %d is not one of the 16 colours" % number)


def check_closing(stream):
    tail = stream[stream.rfind(b"\x1b[2J"):]
    check(b"\r\n".join(line.encode() for line in CLOSING_LINES) + b"\r\n" in tail,
          "no closing lines with CR LF after the show")
    check(b"\n" not in tail.replace(b"\r\n", b""), "a line end without CR")
    shown = "\n".join(screen_of(stream).display)
    check(CLOSING_LINES[0] in shown, "the closing lines are not on the caller's screen")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def behind_socat(kepl, args, folder):
    """kepl --door stdio behind socat; the caller connected, and where kepl's status goes."""
    port, status = free_port(), os.path.join(folder, "status")
    command = "%s --door stdio %s 2>%s/err; echo $? >%s" % (kepl, " ".join(args), folder, status)
    socat = subprocess.Popen(["socat", "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr" % port,
                              "SYSTEM:" + command.replace(",", "\\,").replace(":", "\\:")])
    deadline = time.monotonic() + DEADLINE
    while True:
        try:
            return socat, socket.create_connection(("127.0.0.1", port)), status
        except ConnectionRefusedError:
            check(time.monotonic() < deadline, "socat never listened")
            time.sleep(0.05)


def status_of(path):
    deadline = time.monotonic() + DEADLINE
    while not (os.path.exists(path) and open(path).read().strip()):
        check(time.monotonic() < deadline, "kepl never ended")
        time.sleep(0.05)
    return int(open(path).read())


def with_door32(kepl, args, folder, emulation="1", handle=None):
    """kepl with a DOOR32.SYS naming the server's end of a loopback connection it inherits."""
    with socket.socket() as listener:
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        caller = socket.create_connection(listener.getsockname())
        door, _ = listener.accept()
    path = os.path.join(folder, "door32.sys")
    with open(path, "w", newline="") as f:
        f.write("\r\n".join(["2", str(door.fileno() if handle is None else handle), "38400",
                             "Test Board 1.0", "1", "Ada Lovelace", "ada", "20", "60", emulation,
                             "1"]) + "\r\n")
    process = subprocess.Popen([kepl, "--door", path, *args], pass_fds=(door.fileno(),),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    door.close()
    return process, caller


def plays_until_its_key(caller, sixteen):
    caller.pump(1)
    caller.sock.sendall(NEGOTIATION)
    check(caller.pump(1.9), "the show ended before its key")
    check(caller.first_at is not None and caller.first_at < 1.5,
          "the first bytes came after %s s" % caller.first_at)
    caller.sock.sendall(b"q")
    caller.read_to_end()
    check_board_bytes(caller.stream, sixteen)
    check_closing(caller.stream)


def stdio(kepl):
    with tempfile.TemporaryDirectory(prefix="kepl-door-") as folder:
        socat, sock, status = behind_socat(kepl, ["--seed", "1"], folder)
        try:
            plays_until_its_key(Caller(sock), True)
            check(status_of(status) == 0, "status %d" % status_of(status))
        finally:
            sock.close()
            socat.wait(DEADLINE)


def door32(kepl):
    with tempfile.TemporaryDirectory(prefix="kepl-door-") as folder:
        process, sock = with_door32(kepl, ["--seed", "1"], folder)
        with sock:
            plays_until_its_key(Caller(sock), True)
        check(process.wait(DEADLINE) == 0, "status %d" % process.returncode)


def cterm(kepl):
    with tempfile.TemporaryDirectory(prefix="kepl-door-") as folder:
        process, sock = with_door32(kepl, ["--seed", "1"], folder)
        with sock:
            caller = Caller(sock, CTERM)
            plays_until_its_key(caller, False)
        check(b"\x1b[38;2;" in caller.stream or b";38;2;" in caller.stream,
              "no 24-bit colours for a CTerm")
        check(process.wait(DEADLINE) == 0, "status %d" % process.returncode)


def hangup(kepl):
    with tempfile.TemporaryDirectory(prefix="kepl-door-") as folder:
        process, sock = with_door32(kepl, ["--seed", "1"], folder)
        Caller(sock).pump(1)
        sock.close()
        hung_up = time.monotonic()
        status = process.wait(DEADLINE)
        check(time.monotonic() - hung_up < 1.5, "kepl took %.1f s to end" % (time.monotonic() - hung_up))
        check(status == 74, "status %d, not 74" % status)
        check(b"hung up" in process.stderr.read(), "no line says the caller hung up")


def stdio_hangup(kepl):
    """The caller of a standard I/O door goes away: behind socat, and on plain pipes, at the end
    of the input (EOF) and at a write to a closed output (EPIPE)."""
    with tempfile.TemporaryDirectory(prefix="kepl-door-") as folder:
        socat, sock, status = behind_socat(kepl, ["--seed", "1"], folder)
        Caller(sock).pump(1)
        sock.close()
        hung_up = time.monotonic()
        ended = status_of(status)
        took = time.monotonic() - hung_up
        check(took < 1, "behind socat, kepl took %.1f s to end" % took)
        check(ended == 74, "behind socat, status %d, not 74" % ended)
        check(b"hung up" in open(os.path.join(folder, "err"), "rb").read(),
              "behind socat, no line says the caller hung up")
        socat.wait(DEADLINE)
    for closed in ("input", "output"):
        process = subprocess.Popen([kepl, "--door", "stdio", "--seed", "1"], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        end = time.monotonic() + 1
        while time.monotonic() < end:
            if select.select([process.stdout], [], [], 0.05)[0]:
                os.read(process.stdout.fileno(), 1 << 16)
        (process.stdin if closed == "input" else process.stdout).close()
        hung_up = time.monotonic()
        try:
            status = process.wait(DEADLINE)
        finally:
            process.kill()
        took = time.monotonic() - hung_up
        check(took < 1, "its %s closed, kepl took %.1f s to end" % (closed, took))
        check(status == 74, "its %s closed, status %d, not 74" % (closed, status))
        check(b"hung up" in process.stderr.read(), "its %s closed, no line says so" % closed)


def baud(kepl):
    with tempfile.TemporaryDirectory(prefix="kepl-door-") as folder:
        process, sock = with_door32(kepl, ["--seed", "1", "--baud", "9600", "--duration", "4"],
                                    folder)
        with sock:
            caller = Caller(sock)
            caller.read_to_end()
        took = time.monotonic() - caller.start
        check(process.wait(DEADLINE) == 0, "status %d" % process.returncode)
        check(3.5 <= took <= 6.5, "the show took %.1f s" % took)
        check(len(caller.stream) / took <= 1100,
              "%d bytes a second" % (len(caller.stream) / took))
        check_board_bytes(caller.stream, True)
        check_closing(caller.stream)


def refusals(kepl):
    with tempfile.TemporaryDirectory(prefix="kepl-door-") as folder:
        process, sock = with_door32(kepl, ["--seed", "1"], folder, emulation="0")
        with sock:
            caller = Caller(sock)
            caller.read_to_end()
        check(process.wait(DEADLINE) == 69, "status %d for an ASCII caller" % process.returncode)
        check(caller.stream.count(b"\r\n") == 1 and b"\x1b" not in caller.stream,
              "not one plain line to an ASCII caller: %r" % caller.stream)
        process, sock = with_door32(kepl, ["--seed", "1"], folder, handle=2)
        sock.close()
        check(process.wait(DEADLINE) == 64, "status %d for a handle not a socket" % process.returncode)
        lines = process.stderr.read().decode().splitlines()
        check(len(lines) == 1 and "not an open socket" in lines[0], "the refusal: %r" % lines)
        # Raw video onto standard output, where the caller is: by stdio, or by a DOOR.SYS.
        door_sys = os.path.join(folder, "DOOR.SYS")
        with open(door_sys, "w", newline="") as f:
            f.write("".join("%s\r\n" % {20: "GR", 21: "25"}.get(n, "0") for n in range(1, 32)))
        for door in ("stdio", door_sys):
            ran = subprocess.run([kepl, "--door", door, "--record", "-", "--frames", "3"],
                                 stdin=subprocess.PIPE, capture_output=True, timeout=DEADLINE)
            lines = ran.stderr.decode().splitlines()
            check(ran.returncode == 64 and ran.stdout == b"" and len(lines) == 1
                  and "--record -" in lines[0],
                  "--door %s --record -: status %d, %r, %r" % (door, ran.returncode,
                                                              ran.stdout[:40], lines))


CASES = {"stdio": stdio, "door32": door32, "cterm": cterm, "hangup": hangup,
         "stdio_hangup": stdio_hangup, "baud": baud, "refusals": refusals}

if __name__ == "__main__":
    run_case(CASES)
