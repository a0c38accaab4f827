#!/usr/bin/env python3
"""The window under a real X server (Xvfb of its own), driven by real key events (xdotool)
(tests/support/x_display.py).

    window_test.py KEPL X_WINDOW CASE

Every wait has a deadline, so a show that does not end fails the case instead of hanging it.
"""
import contextlib
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from program import (BREAK, CLOSING, DEADLINE, OPEN, READ, Failure, check,  # noqa: E402
                     failure_line, files_open_in, frame_colours, headless_frames, wait_for)
from x_display import Tools, Xvfb, read_ppm, sanitizer_env, showing  # noqa: E402


def sample(width, pixels, block):
    """The colour at the centre of each of the picture's 320x200 blocks."""
    bx, by = block
    rgb = bytearray()
    for y in range(200):
        start = ((y * by + by // 2) * width + bx // 2) * 3
        row = bytearray(320 * 3)
        for channel in range(3):
            row[channel::3] = pixels[start + channel::bx * 3][:320]
        rgb += row
    return bytes(rgb)


def upscale(rgb, block):
    bx, by = block
    rows = []
    for y in range(200):
        row = b"".join(rgb[i:i + 3] * bx for i in range(y * 960, y * 960 + 960, 3))
        rows.append(row * by)
    return b"".join(rows)


def picture_case(args, size, block):
    """The window opens at `size` and, held at the last of --frames, shows that headless
    frame of the same seed exactly, every pixel a block of `block` window pixels; a key then
    ends the show. Frame 70 of seed 7 is bright in every channel, so every step of the 6-bit
    to 8-bit expansion is seen."""

    def run(tools):
        expected = frame_colours(headless_frames(tools.kepl, 7, 70)[-1])
        with showing(tools, "--seed", "7", "--unlimited", "--frames", "70", "--hold",
                     *args) as show:
            shots = []

            def held():
                shots[:] = [show.shot()]
                return sample(shots[0][0], shots[0][2], block) == expected

            wait_for(held, "the window never showed frame 70")
            width, height, pixels = shots[0]
            check((width, height) == size, f"the window is {width}x{height}, not {size}")
            check(pixels == upscale(expected, block), "the blocks are not even")
            show.key("space")
            show.expect_end(0, CLOSING)

    return run


DESKTOP_ENTRY = Path(__file__).resolve().parents[3] / "packaging" / "kepl.desktop"


def crt_case(renderer):
    """With --crt the window of 1280x960 shows the look as the headless screenshot of the same
    frame at that size draws it, within 2 levels, through SDL's `renderer`: its software one,
    and OpenGL (Mesa's, under Xvfb)."""

    def run(tools):
        shot = Path(tools.work) / "crt.png"
        frame = ("--seed", "1", "--frames", "506", "--crt")
        subprocess.run([tools.kepl, "--headless", *frame, "--scale", "4", "--screenshot",
                        str(shot)], cwd=tools.work, check=True, capture_output=True,
                       timeout=DEADLINE)
        expected = subprocess.run(["ffmpeg", "-v", "error", "-i", str(shot), "-f", "rawvideo",
                                   "-pix_fmt", "rgb24", "-"], capture_output=True, check=True,
                                  timeout=DEADLINE).stdout
        # The window opens at the largest multiple of 320x240 within nine tenths of the screen.
        with showing(tools, *frame, "--unlimited", "--hold", screen="1440x1080x24",
                     env={"SDL_RENDER_DRIVER": renderer}) as show:
            worst = []

            def held():
                width, height, pixels = show.shot()
                if (width, height) != (1280, 960) or len(pixels) != len(expected):
                    return False
                worst[:] = [max(abs(a - b) for a, b in zip(pixels, expected))]
                return worst[0] <= 2

            wait_for(held, f"the window never showed the screenshot's look (off by {worst})")
            show.key("space")
            show.expect_end(0, CLOSING)

    return run


def keys_of_the_frontend(tools):
    """Modifiers and lock keys alone leave the show running, and so does F12, which saves a
    screenshot named for the seed and the frame, at the --scale asked for; a key then ends the
    show. The title tells the seed; the class is the desktop entry's StartupWMClass, and the
    window has the built icon, 64 pixels square."""
    with showing(tools, "--seed", "3", "--scale", "2") as show:
        title = show.run(["xdotool", "getwindowname", show.window]).stdout.strip()
        check(title == "kepl: seed 3", f"the window's title is {title!r}")
        entry = dict(line.split("=", 1) for line in DESKTOP_ENTRY.read_text().splitlines()
                     if "=" in line)
        wm_class = show.run(["xprop", "-id", show.window, "WM_CLASS"]).stdout
        check(re.findall(r'"([^"]*)"', wm_class)[-1:] == [entry.get("StartupWMClass")],
              f"{wm_class.strip()}, and the entry's StartupWMClass={entry.get('StartupWMClass')}")
        icon = show.run(["xprop", "-id", show.window, "-notype", "32c", "_NET_WM_ICON"]).stdout
        check(re.match(r"_NET_WM_ICON = 64, 64, ", icon) is not None,
              f"the window's icon: {icon[:80].strip()}")
        for key in ["shift", "ctrl", "alt", "super", "Num_Lock", "Print", "F12"]:
            show.key(key)
        wait_for(lambda: list(Path(tools.work).glob("kepl-seed-3-frame-*.png")),
                 "F12 saved no screenshot")
        screenshot, = Path(tools.work).glob("kepl-seed-3-frame-*.png")
        time.sleep(0.5)  # dozens of frames, each of which would have seen a keystroke
        check(show.process.poll() is None, "a key that is no keystroke ended the show")
        png = screenshot.read_bytes()
        check(png[:8] == b"\x89PNG\r\n\x1a\n", "the screenshot is no PNG")
        size = int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")
        check(size == (640, 480), f"the screenshot is {size}, not 640x480 at --scale 2")
        show.key("Escape")
        show.expect_end(0, CLOSING)


def fullscreen_toggles(tools):
    """--fullscreen covers the screen with the 4:3 picture centred on black; F11 goes back to
    the window, Alt+Enter to fullscreen again."""
    screen, window = (2000, 1400), (1600, 1200)
    with showing(tools, "--seed", "5", "--fullscreen", window_manager=True) as show:
        def size_is(size):
            try:
                return show.shot()[:2] == size
            except subprocess.CalledProcessError:  # caught while the window was changing
                return False

        def size_becomes(size, after):
            wait_for(lambda: size_is(size), f"the window did not become {size} {after}")

        size_becomes(screen, "at the start")
        wait_for(lambda: max(show.shot()[2]) > 0, "nothing lit in the picture")
        width, height, pixels = show.shot()
        left, right = 66, 66 + 1867  # 1400 rows at 4:3 are 1866.7 columns wide
        rows = [pixels[y * width * 3:(y + 1) * width * 3] for y in range(height)]
        check(all(max(row[:left * 3] + row[right * 3:]) == 0 for row in rows),
              "the border beside the picture is not black")
        show.key("F11")
        size_becomes(window, "after F11")
        show.key("alt+Return")
        size_becomes(screen, "after Alt+Enter")
        show.key("Return")
        show.expect_end(0, CLOSING)


def ending_case(act, status, output, args=("--seed", "3")):
    """What ends the show, and how it ends."""

    def run(tools):
        with showing(tools, *args) as show:
            act(show, tools)
            show.expect_end(status, output)

    return run


def frame_limit_records_the_headless_stream(tools):
    """With --frames the window ends by itself; what it records, to a file or as raw video on
    standard output (the closing lines then on standard error), is what a headless run
    records."""
    run = ["--seed", "11", "--frames", "40"]
    expected = b"".join(headless_frames(tools.kepl, 11, 40))
    raw = subprocess.run([tools.kepl, "--headless", *run, "--record", "-"], cwd=tools.work,
                         capture_output=True, timeout=DEADLINE, check=True).stdout
    with Xvfb() as display:
        done = subprocess.run([tools.kepl, *run, "--unlimited", "--record", "window.idx"],
                              cwd=tools.work, env=display.env, capture_output=True, text=True,
                              timeout=DEADLINE)
        check((done.returncode, done.stdout) == (0, CLOSING), f"to a file: {done}")
        check((Path(tools.work) / "window.idx").read_bytes() == expected,
              "the window's recording differs from the headless one")
        done = subprocess.run([tools.kepl, *run, "--unlimited", "--record", "-"],
                              cwd=tools.work, env=display.env, capture_output=True,
                              timeout=DEADLINE)
        check((done.returncode, done.stderr) == (0, CLOSING.encode()),
              f"raw video: {done.returncode}, {done.stderr!r}")
        check(done.stdout == raw, "the window's raw video differs from the headless one")


def no_display(tools):
    """Without a display, or with only SDL's stand-ins for one, one line names --headless."""
    with Xvfb() as display:
        environments = {"no DISPLAY": {k: v for k, v in display.env.items() if k != "DISPLAY"}}
        for driver in ["offscreen", "dummy"]:
            environments[driver] = dict(display.env, SDL_VIDEODRIVER=driver)
        for name, env in environments.items():
            done = subprocess.run([tools.kepl, "--seed", "1"], cwd=tools.work, env=env,
                                  capture_output=True, text=True, timeout=DEADLINE)
            lines = done.stderr.splitlines()
            check(done.returncode == 69 and done.stdout == "" and len(lines) == 1
                  and "--headless" in lines[0],
                  f"{name}: {done.returncode}, {done.stdout!r}, {done.stderr!r}")


def font_failures(tools):
    """The window opens, the font cannot be read: the failure line and its status."""
    work = Path(tools.work)
    (work / "short.dat").write_bytes(bytes(100))
    cases = [("missing.dat", 2, failure_line(2, OPEN)),
             ("short.dat", 100, failure_line(100, READ))]
    with Xvfb() as display:
        for font, status, line in cases:
            done = subprocess.run([tools.kepl, "--font", font], cwd=tools.work, env=display.env,
                                  capture_output=True, text=True, timeout=DEADLINE)
            check((done.returncode, done.stdout) == (status, line),
                  f"{font}: {done.returncode}, {done.stdout!r}, {done.stderr!r}")


def present_cadence(tools):
    """--stats tells what was presented. By default in step with the display: Xvfb names no
    refresh rate, so 60 Hz is assumed and each refresh gets the frame due then, at most 6 of
    every 7. With --vsync off every frame is presented, at the show's 70 a second. A busy
    machine can only leave more frames out and present more slowly, so the bounds are the ones
    load cannot cross: at most so many shown, never faster than the display or the show."""
    frames = 140
    cases = [([], 1, frames * 6 // 7 + 1, 1000 / 60),
             (["--vsync", "off"], frames, frames, 1000 / 70)]
    with Xvfb() as display:
        for args, least, most, interval in cases:
            done = subprocess.run([tools.kepl, "--seed", "1", "--frames", str(frames), "--stats",
                                   *args], cwd=tools.work, env=display.env, capture_output=True,
                                  text=True, timeout=DEADLINE)
            found = re.search(r"(\d+) frames shown, (\d+) left out; between presents ([\d.]+) ms",
                              done.stderr)
            check(done.returncode == 0 and found, f"{args}: {done.returncode}, {done.stderr!r}")
            shown, left_out, mean = int(found[1]), int(found[2]), float(found[3])
            check(shown + left_out == frames, f"{args}: {shown} shown and {left_out} left out")
            check(least <= shown <= most, f"{args}: {shown} frames shown, not {least} to {most}")
            check(mean >= interval * 3 / 4,
                  f"{args}: {mean} ms between presents, faster than {interval:.2f}")


def pointer_hides(tools):
    """Over the window the pointer shows while it moves and hides after two seconds still; in
    fullscreen it stays hidden even when it moves."""
    with showing(tools, "--seed", "3", window_manager=True) as show:
        def pointer():
            return show.run([tools.x_window, "pointer"]).stdout.strip()

        def move_to(x, y):
            show.run(["xdotool", "mousemove", "--window", show.window, str(x), str(y)])

        move_to(100, 100)
        wait_for(lambda: pointer() == "shown", "the pointer did not show when it moved")
        moved = time.monotonic()
        wait_for(lambda: pointer() == "hidden", "the pointer stayed when it was still")
        check(time.monotonic() - moved >= 1.5, "the pointer hid before two seconds were up")
        move_to(200, 200)
        wait_for(lambda: pointer() == "shown", "the pointer did not come back when it moved")
        show.key("F11")
        wait_for(lambda: pointer() == "hidden", "the pointer shows in fullscreen")
        for x in (300, 400, 500):
            move_to(x, 300)
            time.sleep(0.2)
            check(pointer() == "hidden", "the pointer came back in fullscreen")
        show.key("Escape")
        show.expect_end(0, CLOSING)


def windows_on_root(env):
    listing = subprocess.run(["xwininfo", "-root", "-children"], env=env, capture_output=True,
                             text=True, timeout=DEADLINE, check=True).stdout
    return set(re.findall(r"^\s+(0x[0-9a-f]+) ", listing, re.MULTILINE))


def screensaver_case(given):
    """As a screensaver, on the root window, on the daemon's window (XSCREENSAVER_WINDOW) or on
    the preview's (--window-id after the command of the screensaver's list, as its settings
    start it; XSCREENSAVER_WINDOW naming no window then, and the display given by --display
    alone): frame 70 of seed 7, held, fills the window (taller than 4:3 here) in the 4:3 shape
    exactly, centred on black; no window of kepl's own appears; a key leaves it running;
    SIGTERM ends it, silently, by that signal (as a screensaver daemon expects of its
    programs)."""

    def run(tools):
        expected = frame_colours(headless_frames(tools.kepl, 7, 70)[-1])
        on_root = given == "root"
        screen, top = ("1600x1200x24", 0) if on_root else ("2000x1400x24", 50)
        with Xvfb(screen=screen) as display, contextlib.ExitStack() as cleanup:
            env, target, args = display.env, "root", []
            if not on_root:
                daemon = subprocess.Popen([tools.x_window, "create", "1600", "1300"], env=env,
                                          stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
                cleanup.callback(daemon.wait, timeout=DEADLINE)
                cleanup.callback(daemon.stdin.close)
                target = daemon.stdout.readline().strip()
            windows = windows_on_root(env)
            saver_env = env
            if given == "daemon":
                saver_env = dict(env, XSCREENSAVER_WINDOW=target)
            elif given == "preview":
                saver_env = {k: v for k, v in env.items() if k != "DISPLAY"}
                saver_env["XSCREENSAVER_WINDOW"] = "0x1fffffff"
                args = ["--display", env["DISPLAY"], "--window-id", target]
            saver = subprocess.Popen([tools.kepl, "--root", "--seed", "7", "--frames", "70",
                                      "--hold", *args], cwd=tools.work, env=saver_env,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            cleanup.callback(lambda: saver.poll() is None and saver.kill())
            shots = []

            def held():
                if saver.poll() is not None:
                    raise Failure("the screensaver ended: " + saver.stderr.read())
                path = Path(tools.work) / "shot.ppm"
                subprocess.run([tools.x_window, "shot", target, str(path)], env=env,
                               timeout=DEADLINE, check=True)
                shots[:] = [read_ppm(path)]
                width, _, pixels = shots[0]
                picture = pixels[top * width * 3:(top + 1200) * width * 3]
                return sample(width, picture, (5, 6)) == expected

            wait_for(held, "the screensaver never showed frame 70")
            width, height, pixels = shots[0]
            check((width, height) == (1600, 1200 + 2 * top), f"the window is {width}x{height}")
            border = pixels[:top * width * 3] + pixels[(top + 1200) * width * 3:]
            check(not any(border), "the border above and below the picture is not black")
            check(windows_on_root(env) == windows, "the screensaver made a window of its own")
            subprocess.run(["xdotool", "key", "space"], env=env, timeout=DEADLINE, check=True)
            time.sleep(0.3)  # some twenty frames, each of which would have seen a keystroke
            check(saver.poll() is None, "a key ended the screensaver")
            saver.send_signal(signal.SIGTERM)
            out, err = saver.communicate(timeout=DEADLINE)
            check((saver.returncode, out, err) == (-signal.SIGTERM, "", ""),
                  f"ended with {saver.returncode}, {out!r}, {err!r}")

    return run


def screensaver_without_its_window(tools):
    """XSCREENSAVER_WINDOW or --window-id naming no window, or XSCREENSAVER_WINDOW not a window
    id: one line naming it, printable whatever the variable holds, and 69. Set empty, the
    variable names no window, as unset: the show is on the root window."""
    with Xvfb() as display:
        cases = [({"XSCREENSAVER_WINDOW": "0x1fffffff"}, [], "XSCREENSAVER_WINDOW"),
                 ({"XSCREENSAVER_WINDOW": "window"}, [], "XSCREENSAVER_WINDOW"),
                 ({"XSCREENSAVER_WINDOW": "\x1b[?1049h\n"}, [],
                  "XSCREENSAVER_WINDOW is not a window id: U+001B[?1049hU+000A"),
                 ({}, ["--window-id", "0x1fffffff"], "--window-id names no window: 0x1fffffff")]
        for variables, args, named in cases:
            done = subprocess.run([tools.kepl, "--root", *args], cwd=tools.work,
                                  capture_output=True, env=dict(display.env, **variables),
                                  text=True, timeout=DEADLINE)
            lines = done.stderr.splitlines()
            check(done.returncode == 69 and done.stdout == "" and len(lines) == 1
                  and named in lines[0] and "\x1b" not in done.stderr,
                  f"{variables} {args}: {done.returncode}, {done.stdout!r}, {done.stderr!r}")
        done = subprocess.run([tools.kepl, "--root", "--frames", "3"], cwd=tools.work,
                              capture_output=True, env=dict(display.env, XSCREENSAVER_WINDOW=""),
                              text=True, timeout=DEADLINE)
        check((done.returncode, done.stderr) == (0, ""),
              f"XSCREENSAVER_WINDOW empty: {done.returncode}, {done.stderr!r}")


def display_that_cannot_be_opened(tools):
    """A display named (DISPLAY, --display) that cannot be opened is named: in one line after
    the show when the terminal took its place, in the failure when nothing can; --display, as
    --root, never falls back to the terminal. No display is opened, so a sanitized run checks
    for leaks here (the one D-Bus leaves is suppressed by the sanitized build's tests)."""
    env = dict(os.environ, DISPLAY=":399")
    env.pop("WAYLAND_DISPLAY", None)
    note = "kepl: cannot open display :399; showing it in this terminal"
    shown = subprocess.run(["script", "-qec", f"{tools.kepl} --seed 1 --frames 3 --graphics "
                            "blocks", "/dev/null"], cwd=tools.work, env=env, capture_output=True,
                           text=True, timeout=DEADLINE, stdin=subprocess.DEVNULL)
    check(shown.returncode == 0 and shown.stdout.count(note) == 1
          and shown.stdout.rstrip().endswith(note),
          f"in a terminal: {shown.returncode}, {shown.stdout[-300:]!r}")
    cases = [([], "kepl: cannot open display :399, and standard output is not a terminal; try: "
              "kepl --headless --frames 1016 --record show.gif (one pass of the scroller, as a "
              "GIF)"),
             (["--root"], "kepl: --root needs an X display; cannot open display :399"),
             (["--display", ":399"],
              "kepl: --display needs an X display; cannot open display :399")]
    for args, line in cases:
        done = subprocess.run([tools.kepl, *args], cwd=tools.work, env=env, capture_output=True,
                              text=True, timeout=DEADLINE, stdin=subprocess.DEVNULL)
        check((done.returncode, done.stdout, done.stderr) == (69, "", line + "\n"),
              f"{args}: {done.returncode}, {done.stdout!r}, {done.stderr!r}")


def screensaver_window_destroyed(tools):
    """The daemon destroys the window kepl draws on, at once or after shrinking it to 1x1: one
    line and 69, as for a lost display, and the recording finished whole under its name."""
    cases = [("show.mp4", False), ("show.gif", False), ("show.gif", True)]
    for recording, shrink in cases:
        what = recording + (" shrunk first" if shrink else "")
        with Xvfb() as display, contextlib.ExitStack() as cleanup:
            daemon = subprocess.Popen([tools.x_window, "create", "640", "480"], env=display.env,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            cleanup.callback(daemon.wait, timeout=DEADLINE)
            cleanup.callback(daemon.stdin.close)
            target = daemon.stdout.readline().strip()

            def tell(command):
                daemon.stdin.write(command + "\n")
                daemon.stdin.flush()
                check(daemon.stdout.readline() == command + "\n", f"x_window did not {command}")
            saver = subprocess.Popen([tools.kepl, "--root", "--seed", "3", "--record", recording],
                                     cwd=tools.work, env=dict(display.env,
                                                              XSCREENSAVER_WINDOW=target),
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            cleanup.callback(lambda: saver.poll() is None and saver.kill())
            wait_for(lambda: max(files_open_in(saver.pid, tools.work), default=0) > 0
                     or os.listdir(tools.work), f"{what}: nothing recorded")
            if shrink:
                tell("shrink")
                time.sleep(0.3)  # frames drawn on the 1x1 window
            tell("destroy")
            try:
                out, err = saver.communicate(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                raise Failure(f"{what}: the screensaver did not end")
        ours = [line for line in err.splitlines(True) if "extension" not in line]
        check((saver.returncode, out, ours) == (69, "", ["kepl: lost the window it draws on\n"]),
              f"{what}: {saver.returncode}, {out!r}, {err!r}")
        check(os.listdir(tools.work) == [recording], f"{what}: left {os.listdir(tools.work)}")
        path = os.path.join(tools.work, recording)
        if recording.endswith(".gif"):
            with open(path, "rb") as f:
                data = f.read()
            check(data.startswith(b"GIF89a") and data.endswith(b";"), f"{what}: not a whole GIF")
        else:
            probe = subprocess.run(["ffprobe", "-v", "error", path], capture_output=True,
                                   text=True, timeout=DEADLINE)
            check(probe.returncode == 0 and probe.stderr == "", f"{what}: {probe.stderr}")
        os.unlink(path)


HOLDING = ("--seed", "3", "--unlimited", "--frames", "5", "--hold")
CASES = {
    "picture_4_3": picture_case([], (1600, 1200), (5, 6)),
    "picture_square": picture_case(["--aspect", "square"], (1600, 1000), (5, 5)),
    "crt_software": crt_case("software"),
    "crt_opengl": crt_case("opengl"),
    "keys_of_the_frontend": keys_of_the_frontend,
    "fullscreen_toggles": fullscreen_toggles,
    "break_ctrl_c": ending_case(lambda show, _: show.key("ctrl+c"), 255, BREAK),
    "break_pause": ending_case(lambda show, _: show.key("Pause"), 255, BREAK),
    "break_sigint": ending_case(lambda show, _: show.process.send_signal(signal.SIGINT), 255,
                                BREAK),
    # The window manager's close button sends WM_DELETE_WINDOW, as x_window does here.
    "close_button": ending_case(
        lambda show, tools: show.run([tools.x_window, "close", show.window]), 0, CLOSING),
    "hold_sigint": ending_case(lambda show, _: show.process.send_signal(signal.SIGINT), 255,
                               BREAK, HOLDING),
    "hold_sigterm": ending_case(lambda show, _: show.process.send_signal(signal.SIGTERM),
                                -signal.SIGTERM, "", HOLDING),
    "frame_limit": frame_limit_records_the_headless_stream,
    "no_display": no_display,
    "font_failures": font_failures,
    "screensaver_root": screensaver_case("root"),
    "screensaver_window": screensaver_case("daemon"),
    "screensaver_preview": screensaver_case("preview"),
    "screensaver_without_its_window": screensaver_without_its_window,
    "display_that_cannot_be_opened": display_that_cannot_be_opened,
    "screensaver_window_destroyed": screensaver_window_destroyed,
    "present_cadence": present_cadence,
    "pointer_hides": pointer_hides,
}


def main():
    kepl, x_window, case = sys.argv[1:]
    with tempfile.TemporaryDirectory() as work:
        try:
            CASES[case](Tools(os.path.abspath(kepl), os.path.abspath(x_window), work))
        except (Failure, subprocess.SubprocessError) as error:
            print(f"{case}: FAILED: {error}")
            return 1
    print(f"{case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
