"""kepl in a window on an X server of its own (Xvfb), driven by real key events (xdotool), and
the window's pictures read back.
"""
import contextlib
import os
import subprocess
from pathlib import Path

from program import DEADLINE, Failure, check, start_xvfb, wait_for


# Large enough that the window opens at five times 320x240 (or 320x200): every pixel of the
# picture is then a whole block of the window and the picture can be checked exactly.
SCREEN = "2000x1400x24"


def sanitizer_env():
    """SDL loads and unloads the X, GL and D-Bus libraries, which leave a few bytes behind
    that a leak check cannot trace to anyone; address and undefined-behaviour errors still
    end a sanitized run."""
    options = os.environ.get("ASAN_OPTIONS")
    return dict(os.environ, ASAN_OPTIONS=(options + ":" if options else "") + "detect_leaks=0")


class Xvfb:
    """An X server on a display number it picks itself, so parallel cases never collide;
    with `window_manager`, openbox manages its windows."""

    def __init__(self, window_manager=False, screen=SCREEN):
        self.window_manager, self.screen = window_manager, screen
        self.manager = None

    def __enter__(self):
        self.process, display = start_xvfb(self.screen)
        self.env = dict(sanitizer_env(), DISPLAY=display)
        self.env.pop("WAYLAND_DISPLAY", None)
        if self.window_manager:
            self.start_window_manager()
        return self

    def start_window_manager(self):
        self.manager = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: "window id" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True,
            text=True, timeout=DEADLINE).stdout, "openbox did not start")

    def __exit__(self, *_):
        if self.manager:
            self.manager.terminate()
            self.manager.wait(timeout=DEADLINE)
        self.process.terminate()
        self.process.wait(timeout=DEADLINE)


class Show:
    """kepl in a window: its process, its window, keys typed into it."""

    def __init__(self, tools, display, *args, env=None):
        self.tools, self.env = tools, dict(display.env, **(env or {}))
        self.process = subprocess.Popen([tools.kepl, *args], cwd=tools.work, env=self.env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.window = self.find_window()

    def find_window(self):
        found = []

        def visible():
            if self.process.poll() is not None:
                raise Failure("kepl ended before its window appeared: "
                              + self.process.stderr.read())
            found[:] = self.run(["xdotool", "search", "--onlyvisible", "--pid",
                                 str(self.process.pid)], check=False).stdout.split()
            return bool(found)

        wait_for(visible, "no window appeared")
        return found[-1]

    def run(self, command, check=True):
        return subprocess.run(command, env=self.env, capture_output=True, text=True,
                              timeout=DEADLINE, check=check)

    def key(self, name):
        self.run(["xdotool", "windowfocus", "--sync", self.window, "key", name])

    def shot(self):
        path = Path(self.tools.work) / "shot.ppm"
        self.run([self.tools.x_window, "shot", self.window, str(path)])
        return read_ppm(path)

    def finish(self):
        try:
            out, err = self.process.communicate(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.communicate()
            raise Failure("the show did not end")
        return self.process.returncode, out, err

    def expect_end(self, status, output):
        code, out, err = self.finish()
        check((code, out) == (status, output),
              f"ended with {code} and {out!r} (stderr {err!r}), not {status} and {output!r}")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.communicate()


@contextlib.contextmanager
def showing(tools, *args, window_manager=False, screen=SCREEN, env=None):
    """kepl in a window on an X server of its own, killed if a check leaves it running; `env`
    adds to its environment."""
    with Xvfb(window_manager, screen) as display:
        show = Show(tools, display, *args, env=env)
        try:
            yield show
        finally:
            show.stop()


def read_ppm(path):
    data = path.read_bytes()
    magic, width, height, depth, pixels = data.split(maxsplit=4)
    check(magic == b"P6" and depth == b"255", "not a PPM picture")
    return int(width), int(height), pixels


class Tools:
    def __init__(self, kepl, x_window, work):
        self.kepl, self.x_window, self.work = kepl, x_window, work
