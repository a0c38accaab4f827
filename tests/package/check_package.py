#!/usr/bin/env python3
"""The Debian package and the installed tree, checked as the tools of a Debian system see them.

    check_package.py BUILD_DIR CASE

`build` makes the package from BUILD_DIR and unpacks it into BUILD_DIR/package/root; the other
cases check what was unpacked there. `install_prefix` installs BUILD_DIR to a fresh prefix
instead; `dpkg` installs the package for real and purges it again, only as root and when
KEPL_TEST_DPKG=1 allows it (status 77, skipped, otherwise).
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program import CLOSING, Failure, check, start_xvfb  # noqa: E402

SKIPPED = 77
TIMEOUT = 120
HERE = Path(__file__).resolve().parent
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
APP_ID = "kepl"
INSTALLED = sorted(
    ["usr/bin/kepl",
     "usr/lib/kepl/modules/kepl-images.so",
     "usr/lib/kepl/modules/kepl-termlibs.so",
     "usr/lib/kepl/modules/kepl-window.so",
     "usr/share/kepl/vc-van1.dat",
     "usr/share/kepl/kepl-window.bmp",
     "usr/share/man/man1/kepl.1.gz",
     "usr/share/bash-completion/completions/kepl",
     "usr/share/zsh/vendor-completions/_kepl",
     "usr/share/fish/vendor_completions.d/kepl.fish",
     f"usr/share/applications/{APP_ID}.desktop",
     f"usr/share/metainfo/{APP_ID}.metainfo.xml",
     "usr/share/xscreensaver/config/kepl.xml",
     "usr/share/doc/kepl/copyright",
     "usr/share/doc/kepl/changelog.gz"]
    + [f"usr/share/icons/hicolor/{n}x{n}/apps/kepl.png" for n in ICON_SIZES])
# The options whose values the completions offer, and a start of a value to narrow them.
VALUE_OPTIONS = ["--colors", "--graphics", "--aspect", "--video-fps", "--vsync"]


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=TIMEOUT, **kwargs)


class Tree:
    def __init__(self, build):
        self.build = Path(build)
        self.package_dir = self.build / "package"
        self.root = self.package_dir / "root"

    @property
    def deb(self):
        debs = sorted(self.package_dir.glob("kepl_*.deb"))
        check(len(debs) == 1, f"not one package in {self.package_dir}: {debs}")
        return debs[0]

    def kepl(self, *args, **kwargs):
        return run([str(self.root / "usr/bin/kepl"), *args], **kwargs)

    def help_options(self):
        """Every long option `kepl --help` names."""
        return set(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", self.kepl("--help").stdout))

    def check_options(self, options, what):
        """`options` are those of `kepl --help`, no more, no fewer."""
        named = self.help_options()
        check(options == named, f"{what}: missing {sorted(named - options)}, "
                                f"not in kepl --help {sorted(options - named)}")


def png_size(path):
    data = Path(path).read_bytes()[:24]
    check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return struct.unpack(">II", data[16:24])


def build(tree):
    shutil.rmtree(tree.package_dir, ignore_errors=True)
    made = run(["cpack", "--config", str(tree.build / "CPackConfig.cmake"),
                "-B", str(tree.package_dir)])
    check(made.returncode == 0, "cpack failed:\n" + made.stdout + made.stderr)
    unpacked = run(["dpkg-deb", "-x", str(tree.deb), str(tree.root)])
    check(unpacked.returncode == 0, unpacked.stderr)


def contents(tree):
    """The files, their owners and modes, the dependencies and the icons' sizes."""
    listing = run(["dpkg-deb", "-c", str(tree.deb)]).stdout.splitlines()
    files = {}
    for line in listing:
        mode, owner, _size, _date, _time, name = line.split(maxsplit=5)
        check(owner == "root/root", f"{name} belongs to {owner}")
        if not mode.startswith("d"):
            files[name.removeprefix("./")] = mode
    check(sorted(files) == INSTALLED, "the package holds\n  " + "\n  ".join(sorted(files)))
    for name, mode in files.items():
        expected = "-rwxr-xr-x" if name.startswith("usr/bin/") else "-rw-r--r--"
        check(mode == expected, f"{name} has mode {mode}")
    depends = run(["dpkg-deb", "-f", str(tree.deb), "Depends"]).stdout
    for library in ["libc6", "libsdl2-2.0-0", "libpng16-16", "libgif7"]:
        check(library in depends, f"Depends does not name {library}: {depends}")
    version = tree.kepl("--version").stdout.split()[-1]
    check(run(["dpkg-deb", "-f", str(tree.deb), "Version"]).stdout.strip() == version,
          "the package's version is not the program's")
    for n in ICON_SIZES:
        size = png_size(tree.root / f"usr/share/icons/hicolor/{n}x{n}/apps/kepl.png")
        check(size == (n, n), f"the {n}x{n} icon is {size}")


def lintian(tree):
    result = run(["lintian", "--fail-on", "error,warning", str(tree.deb)])
    check(result.returncode == 0, "lintian:\n" + result.stdout + result.stderr)


def desktop_entry(tree):
    entry = tree.root / f"usr/share/applications/{APP_ID}.desktop"
    result = run(["desktop-file-validate", str(entry)])
    check(result.returncode == 0 and not result.stdout, "desktop-file-validate:\n" + result.stdout)
    fields = dict(line.split("=", 1) for line in entry.read_text().splitlines() if "=" in line)
    check(fields["Exec"] == "kepl" and fields["Icon"] == "kepl",
          f"the entry starts {fields['Exec']} with icon {fields['Icon']}")
    # The window's class, which the window tests check against the window itself.
    check(fields.get("StartupWMClass") == "kepl", f"StartupWMClass is {fields.get('StartupWMClass')}")


def appstream(tree):
    metainfo = tree.root / f"usr/share/metainfo/{APP_ID}.metainfo.xml"
    # The id is the plain name, as Debian names its entries; AppStream's advice of a reverse
    # domain name, which the project has none for, is left a note.
    result = run(["appstreamcli", "validate", "--no-net", "--explain",
                  "--override=cid-desktopapp-is-not-rdns=info", str(metainfo)])
    check(result.returncode == 0, "appstreamcli:\n" + result.stdout + result.stderr)
    text = metainfo.read_text()
    check(f"<launchable type=\"desktop-id\">{APP_ID}.desktop</launchable>" in text,
          "the metainfo does not launch the desktop entry")
    width, height = png_size(tree.build / "packaging/screenshot.png")
    check(f'width="{width}" height="{height}"' in text,
          f"the screenshot is {width}x{height}, not what the metainfo says")


# A value to try for each setting of the screensaver's entry that takes one, by its option.
SETTING_VALUES = {"--logo": "MOTH", "--message": " Nightjar BBS ", "--logo-file": None}


def screensaver_entry(tree):
    """The screensaver's settings know kepl by name, start it with options it takes, and offer
    settings of its own, each of which kepl takes as a screensaver (on an X server of the
    test's own, for two frames)."""
    entry = ElementTree.parse(tree.root / "usr/share/xscreensaver/config/kepl.xml").getroot()
    check(entry.tag == "screensaver" and entry.get("name") == "kepl",
          f"the entry is a {entry.tag} named {entry.get('name')}")
    args = [command.get("arg") for command in entry.iter("command")]
    check("--root" in args, f"the entry starts kepl with {args}")
    settings = [e for e in entry.iter() if e.tag in ("string", "file", "number", "boolean")]
    check(len(settings) >= 3, f"the entry offers {len(settings)} settings")
    with tempfile.TemporaryDirectory(prefix="kepl-screensaver-") as folder:
        model = Path(folder) / "model.txt"
        model.write_text(tree.kepl("--logo", "BBS", "--print-logo").stdout)
        server, display = start_xvfb("640x480x24")
        try:
            for setting in settings:
                if setting.tag == "boolean":
                    given = setting.get("arg-set").split()
                else:
                    option = setting.get("arg").split()[0]
                    value = setting.get("default") if setting.tag == "number" else (
                        SETTING_VALUES[option] or str(model))
                    given = [option, value]
                result = tree.kepl(*args, *given, "--frames", "2",
                                   env=dict(os.environ, DISPLAY=display))
                check(result.returncode == 0,
                      f"kepl {' '.join(args + given)}: status {result.returncode} "
                      f"{result.stderr.strip()}")
        finally:
            server.terminate()
            server.wait(timeout=TIMEOUT)


def man_page(tree):
    page = tree.root / "usr/share/man/man1/kepl.1.gz"
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
    result = run(["man", "--warnings", "-l", str(page)], env=env)
    check(result.returncode == 0 and not result.stderr, "man --warnings:\n" + result.stderr)
    text = result.stdout
    sections = re.findall(r"^([A-Z][A-Z ]+)$", text, re.MULTILINE)
    for section in ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "FILES", "EXIT STATUS",
                    "EXAMPLES"]:
        check(section in sections, f"the manual page has no {section} section")
    options = text[text.index("\nOPTIONS\n"):text.index("\nKEYS\n")]
    described = set(re.findall(r"^ {7}(--[a-z][a-z0-9-]*)", options, re.MULTILINE))
    described |= set(re.findall(r"^ {7}-[a-zA-Z], (--[a-z][a-z0-9-]*)", options, re.MULTILINE))
    tree.check_options(described, "the manual page's options")
    # What whatis and apropos read: the NAME line as the index takes it.
    whatis = run(["lexgrog", str(page)]).stdout
    check("320x200" in whatis, f"whatis reads {whatis.strip()}")
    # The ffmpeg example makes an MP4 that players play.
    check("-pix_fmt yuv420p" in text[text.index("\nEXAMPLES\n"):],
          "the manual page's ffmpeg example has no -pix_fmt yuv420p")


# Each shell asked what it completes at the end of a command line, with kepl's completion
# loaded from where the package puts it.
def complete_bash(tree, line, cwd):
    script = ('source /usr/share/bash-completion/bash_completion; source "$1"; '
              'COMP_LINE=$2; COMP_POINT=${#COMP_LINE}; read -ra COMP_WORDS <<<"$COMP_LINE"; '
              '[[ $COMP_LINE == *" " ]] && COMP_WORDS+=(""); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); '
              '_kepl; printf "%s\\n" "${COMPREPLY[@]}"')
    script_path = tree.root / "usr/share/bash-completion/completions/kepl"
    return run(["bash", "-c", script, "bash", str(script_path), line], cwd=cwd)


def complete_zsh(tree, line, cwd):
    return run(["zsh", "-f", str(HERE / "zsh_complete.zsh"),
                str(tree.root / "usr/share/zsh/vendor-completions"), line], cwd=cwd)


def complete_fish(tree, line, cwd):
    script_path = tree.root / "usr/share/fish/vendor_completions.d/kepl.fish"
    return run(["fish", "--no-config", "-c", f"source {script_path}; complete -C {line!r}"],
               cwd=cwd)


SHELLS = {"bash": complete_bash, "zsh": complete_zsh, "fish": complete_fish}


def completions(tree, shell):
    """Every option of `kepl --help`, and nothing else; each value offered is one kepl takes,
    after a space and after =; a file name after an option that names a file."""
    with tempfile.TemporaryDirectory() as work:
        Path(work, "show.gif").write_bytes(b"")
        Path(work, "CLIP.MP4").write_bytes(b"")

        def offered(line):
            result = SHELLS[shell](tree, line, work)
            check(result.returncode == 0, f"{shell} completing {line!r}: {result.stderr}")
            return {word.split("\t")[0] for word in result.stdout.splitlines() if word}

        options = offered("kepl --")
        tree.check_options(options, f"{shell}'s completion of options")
        check(offered("kepl --head") == {"--headless"}, f"{shell} does not complete --head")
        for option in VALUE_OPTIONS:
            values = offered(f"kepl {option} ")
            check(values, f"{shell} offers no value for {option}")
            for value in values:
                status = tree.kepl(option, value, "--version").returncode
                check(status == 0, f"{shell} offers {option} {value}, which kepl refuses")
            joined = {v.removeprefix(f"{option}=") for v in offered(f"kepl {option}=")}
            check(joined == values, f"{shell} offers {sorted(joined)} after {option}=, "
                                    f"{sorted(values)} after {option} and a space")
            first = sorted(values)[0]
            check(offered(f"kepl {option} {first[0]}") == {v for v in values if v[0] == first[0]},
                  f"{shell} does not narrow the values of {option}")
        check("show.gif" in offered("kepl --record sh"), f"{shell} does not complete a file name")
        # Beside show.gif, so that no shell falls back to every file.
        check("CLIP.MP4" in offered("kepl --record "),
              f"{shell} does not complete a recording's name whose suffix is in capitals")


def completions_described(tree):
    """fish shows each option's own few words beside it, never a fragment of another's."""
    with tempfile.TemporaryDirectory() as work:
        result = complete_fish(tree, "kepl --", work)
    described = dict(line.split("\t", 1) for line in result.stdout.splitlines() if "\t" in line)
    tree.check_options(set(described), "fish's described options")
    gists = list(described.values())
    check(len(set(gists)) == len(gists), f"fish shows one description twice: {sorted(gists)}")
    long = [gist for gist in gists if len(gist) > 40]
    check(not long, f"fish's menu holds descriptions longer than a few words: {long}")


def check_runs_from_root(kepl):
    """A short show from `/`, where no font lies: the installed one is found."""
    shown = run([kepl, "--headless", "--seed", "1", "--frames", "3"], cwd="/")
    check((shown.returncode, shown.stdout) == (0, CLOSING),
          f"the installed kepl ended with {shown.returncode}: {shown.stdout}{shown.stderr}")


def install_prefix(tree):
    """Installed anywhere, kepl finds its own font, from any current directory."""
    with tempfile.TemporaryDirectory() as prefix:
        installed = run(["cmake", "--install", str(tree.build), "--prefix", prefix])
        check(installed.returncode == 0, installed.stdout + installed.stderr)
        for name in ["bin/kepl", "share/kepl/vc-van1.dat", "share/man/man1/kepl.1.gz"]:
            check(Path(prefix, name).is_file(), f"{name} is not installed")
        check_runs_from_root(str(Path(prefix, "bin/kepl")))


def dpkg(tree):
    if os.geteuid() != 0 or os.environ.get("KEPL_TEST_DPKG") != "1":
        print("installing the package needs root and KEPL_TEST_DPKG=1")
        return SKIPPED
    present = [f"/{name}" for name in INSTALLED if Path("/", name).exists()]
    if run(["dpkg-query", "-W", "kepl"]).returncode == 0 or present:
        print(f"kepl is installed already ({present}): it is left as it is")
        return SKIPPED
    try:
        installed = run(["dpkg", "-i", str(tree.deb)])
        check(installed.returncode == 0, "dpkg -i:\n" + installed.stdout + installed.stderr)
        check_runs_from_root("kepl")
        check(run(["man", "-w", "kepl"]).stdout.strip() == "/usr/share/man/man1/kepl.1.gz",
              "man does not find the manual page")
    finally:
        purged = run(["dpkg", "--purge", "kepl"])
    check(purged.returncode == 0, "dpkg --purge:\n" + purged.stdout + purged.stderr)
    check(run(["dpkg-query", "-W", "kepl"]).returncode != 0, "kepl is still installed")
    leftover = [f"/{name}" for name in INSTALLED if Path("/", name).exists()]
    check(not leftover, f"left behind: {leftover}")
    return 0


CASES = {"build": build, "contents": contents, "lintian": lintian,
         "desktop_entry": desktop_entry, "appstream": appstream,
         "screensaver_entry": screensaver_entry, "man_page": man_page,
         "install_prefix": install_prefix, "dpkg": dpkg}
CASES.update({f"completions_{shell}": (lambda tree, s=shell: completions(tree, s))
              for shell in SHELLS})
CASES["completions_described"] = completions_described


def main():
    build_dir, case = sys.argv[1:]
    try:
        return CASES[case](Tree(build_dir)) or 0
    except Failure as failure:
        print(f"{case}: {failure}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
