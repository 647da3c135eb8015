#!/usr/bin/python3
"""The native program heard through a real Orca: Orca runs on the caller's X display under a
real window manager (openbox) and a session bus of the test's own, over the end-to-end suite's
test pattern; what it says is read from its debug log. Orca 43 hears keys only through the
program's toolkit (ATK's key listeners), Orca 45 and later by itself; Orca 45.2 and later speak
the program's announcements."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import ctypes
import ctypes.util
import time
import unittest

from session_support import TITLE, SessionBus, clipboard, main_window, run, wait_for, x_controls

PROGRAM = os.environ["MSW_LINUX_EXE"]
PATTERN = os.environ["MSW_PATTERN_EXE"]
STARTS = 10  # the frame must be spoken on every one

TRACED = (640, 200)  # one odd pixel: #C86432 in the 1x1 square
TRACED_VALUES = {"1x1": "#C86432", "5x5": "#820402"}

# Orca's settings for the test: the object under the pointer is spoken; its command keys are the
# desktop layout's keypad (Orca's default).
# Its debug log is read while it runs: one line at a time reaches the file.
CUSTOMIZATIONS = """import orca.debug
import orca.settings
orca.settings.enableMouseReview = True
log = getattr(orca.debug, "debugFile", None)
if log is not None and hasattr(log, "reconfigure"):
    log.reconfigure(line_buffering=True)
# Orca 48 remembers dead objects by the hash of their proxies, which is an address that a proxy
# made later may reuse (the memory is cleared once a minute): a program started again within a
# minute of the last one's end was then, now and again, taken for dead at once, frame and all.
# Orca asks the object itself instead; nothing else of what it does changes.
try:
    from orca.ax_object import AXObject
    AXObject.object_is_known_dead = staticmethod(lambda obj: False)
except ImportError:
    pass
"""


def lower_override_redirect_windows():
    """Puts the test pattern (an override-redirect window, which no window manager stacks)
    under the managed windows: a click that Orca makes on the program must reach it."""
    ids = re.findall(r"^\s+(0x[0-9a-f]+) ", run("xwininfo", "-root", "-children"), re.M)
    pattern = [int(i, 16) for i in ids
               if "Override Redirect State: yes" in run("xwininfo", "-id", i)
               and "Map State: IsViewable" in run("xwininfo", "-id", i)]
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XLowerWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the display")
    for window in pattern:
        x11.XLowerWindow(display, window)
    x11.XFlush(display)
    x11.XCloseDisplay(display)
    return len(pattern)


def orca_version():
    out = run("orca", "--version")
    match = re.search(r"(\d+)\.(\d+)", out)
    return (int(match.group(1)), int(match.group(2))) if match else (0, 0)


class OrcaLog:
    """What Orca said, from its debug log, and the events it took."""

    SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'")

    def __init__(self, path):
        self.path = path

    def lines(self):
        try:
            with open(self.path, errors="replace") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def spoken(self):
        said = []
        for line in self.lines():
            match = self.SPOKEN.search(line)
            if match:
                said.append(match.group(1))
        return said

    def mark(self):
        return len(self.spoken())

    def since(self, mark):
        return self.spoken()[mark:]

    def frame_deactivations(self):
        return sum(1 for line in self.lines()
                   if "window:deactivate" in line and TITLE in line and "OBJECT EVENT" in line)


class Orca:
    def __init__(self, env, folder):
        prefs = os.path.join(env["XDG_DATA_HOME"], "orca")
        os.makedirs(prefs, exist_ok=True)
        with open(os.path.join(prefs, "orca-customizations.py"), "w") as f:
            f.write(CUSTOMIZATIONS)
        self.log = OrcaLog(os.path.join(folder, "orca-debug.log"))
        self.output = open(os.path.join(folder, "orca.out"), "w")
        # Orca finds "other instances" with `pgrep -u UID -x orca`, machine-wide: at start it
        # refuses to run beside one, and with --replace kills it. That would end the user's own
        # screen reader, or another run of this suite. Here it finds none.
        shims = os.path.join(folder, "shims")
        os.makedirs(shims, exist_ok=True)
        pgrep = os.path.join(shims, "pgrep")
        with open(pgrep, "w") as f:
            f.write("#!/bin/sh\nexit 1\n")
        os.chmod(pgrep, 0o755)
        env = dict(env, PATH=shims + os.pathsep + env.get("PATH", "/usr/bin:/bin"))
        # A second try before giving up, should Orca's own start stall: it is the tool here,
        # not what is tested.
        for attempt in range(2):
            self.process = subprocess.Popen(
                ["orca", "--debug-file=" + self.log.path], env=env,
                stdout=self.output, stderr=subprocess.STDOUT)
            if wait_for(lambda: any("Screen reader on" in s for s in self.log.spoken()), 60):
                return
            self.process.kill()
            self.process.wait()
        raise RuntimeError("Orca did not start (see %s)" % self.output.name)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.output.close()


FOLDER = tempfile.mkdtemp(prefix="msw-orca-")
ENV = None
BUS = None
PATTERN_PROCESS = None
WINDOW_MANAGER = None
ORCA = None


def setUpModule():
    # unittest skips tearDownModule when this fails: what was started must end all the same.
    try:
        start_session()
    except BaseException:
        tearDownModule()
        raise


def start_session():
    global ENV, BUS, PATTERN_PROCESS, WINDOW_MANAGER, ORCA
    env = dict(os.environ)
    # Orca keeps its settings and caches under these: none of the user's.
    for name in ("HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                 "XDG_STATE_HOME"):
        env[name] = os.path.join(FOLDER, name.lower())
        os.makedirs(env[name], mode=0o700)
    env.update(LANG="C.UTF-8", LANGUAGE="en", LC_ALL="C.UTF-8")
    for name in ("AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE", "GTK_MODULES"):
        env.pop(name, None)
    BUS = SessionBus(os.path.join(FOLDER, "bus"), accessibility=True)
    env["DBUS_SESSION_BUS_ADDRESS"] = BUS.address
    ENV = env
    PATTERN_PROCESS = subprocess.Popen([PATTERN], env=env, stdout=subprocess.PIPE, text=True)
    if PATTERN_PROCESS.stdout.readline().strip() != "ready":
        raise RuntimeError("the test pattern did not start")
    # A window manager gives each new window the focus, as on a desktop.
    WINDOW_MANAGER = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ORCA = Orca(env, FOLDER)


def tearDownModule():
    if ORCA:
        ORCA.stop()
    for process in (WINDOW_MANAGER, PATTERN_PROCESS):
        if process:
            process.terminate()
            process.wait(10)
    if BUS:
        BUS.stop()


class Program:
    def __init__(self):
        self.output = open(os.path.join(FOLDER, "program.out"), "a")
        self.process = subprocess.Popen([PROGRAM], env=ENV, stdout=self.output,
                                        stderr=subprocess.STDOUT)
        if not wait_for(lambda: main_window() is not None, 30):
            raise RuntimeError("the program's window did not appear")
        self.window = main_window()
        lower_override_redirect_windows()

    def stop(self):
        self.process.terminate()
        code = self.process.wait(20)
        self.output.close()
        wait_for(lambda: main_window() is None, 10)
        return code


def key(*keys):
    """Keys as the user types them (XTEST), one at a time, each given time to be spoken."""
    for k in keys:
        run("xdotool", "key", k)
        time.sleep(0.6)


def said_within(mark, pattern, seconds=8.0):
    """Whether Orca says something matching `pattern` after `mark` within `seconds`."""
    found = re.compile(pattern)
    return wait_for(lambda: any(found.search(s) for s in ORCA.log.since(mark)), seconds)


class Starts(unittest.TestCase):
    def test_the_frame_is_spoken_on_every_start(self):
        heard = []
        for _ in range(STARTS):
            mark = ORCA.log.mark()
            program = Program()
            try:
                heard.append(said_within(mark, re.escape(TITLE) + r" frame", 15))
            finally:
                program.stop()
            # A user's next start: Orca 48 has been seen to take a frame started within a
            # fraction of a second of the last one's end for a dead one.
            time.sleep(1.0)
        self.assertEqual(heard, [True] * STARTS, ORCA.log.spoken()[-20:])


class InTheWindow(unittest.TestCase):
    """One program, used as a blind user would, step by step (the steps build on each other)."""

    maxDiff = None

    @classmethod
    def setUpClass(cls):
        run("xdotool", "mousemove", str(TRACED[0]), str(TRACED[1]))
        mark = ORCA.log.mark()
        cls.program = Program()
        if not said_within(mark, re.escape(TITLE) + r" frame", 15):
            raise RuntimeError("the frame was not spoken: %s" % ORCA.log.since(mark))
        time.sleep(0.5)  # a few ticks: the panels hold the traced pixel's values

    @classmethod
    def tearDownClass(cls):
        cls.program.stop()

    def assertSays(self, mark, pattern, seconds=8.0):
        self.assertTrue(said_within(mark, pattern, seconds),
                        "not said: %r; said: %r" % (pattern, ORCA.log.since(mark)))

    def panel_centres(self):
        """Control name -> its centre on the screen."""
        centres = {}
        for name, (_, window) in x_controls(self.program.window).items():
            info = run("xwininfo", "-id", str(window))
            value = lambda k: int(re.search(k + r":\s+(-?\d+)", info).group(1))
            centres[name] = (value("Absolute upper-left X") + value("Width") // 2,
                             value("Absolute upper-left Y") + value("Height") // 2)
        return centres

    def test_1_keys_are_echoed_and_tab_reads_the_panels(self):
        mark = ORCA.log.mark()
        key("b")
        self.assertSays(mark, r"^b\b")
        mark = ORCA.log.mark()
        key("Tab")  # the 1x1 panel has the focus from the start
        self.assertSays(mark, r"^5x5: %s, lightness \d+, .*button" % TRACED_VALUES["5x5"])
        mark = ORCA.log.mark()
        key("shift+Tab")
        self.assertSays(mark, r"^1x1: %s, .*button" % TRACED_VALUES["1x1"])

    def test_2_nothing_is_spoken_per_tick(self):
        # The pointer is still: the ticks change nothing, and nothing is said for them, even with
        # the focus on a panel whose name carries the values.
        time.sleep(1.0)
        mark = ORCA.log.mark()
        time.sleep(3.0)
        self.assertEqual(ORCA.log.since(mark), [])

    def test_3_flat_review_reads_the_values(self):
        deactivations = ORCA.log.frame_deactivations()
        mark = ORCA.log.mark()
        key("KP_Home", "KP_Home", "KP_Up")  # to the top line, and read it
        self.assertSays(mark, r"Pixel : x=%d, y=%d" % TRACED)
        mark = ORCA.log.mark()
        key("KP_Prior")  # the next line: the three panels
        self.assertSays(mark, r"1x1: %s, lightness \d+, .*5x5: %s" % (TRACED_VALUES["1x1"],
                                                                       TRACED_VALUES["5x5"]))
        # Orca grabs the keyboard for its commands: the window stays active all along.
        self.assertEqual(ORCA.log.frame_deactivations(), deactivations)
        # The keypad's arrows were Orca's: the program did not nudge the pointer with them.
        where = run("xdotool", "getmouselocation")
        self.assertIn("x:%d y:%d " % TRACED, where)

    def test_4_locked_orca_s_click_copies_and_mouse_review_reads_each_panel(self):
        mark = ORCA.log.mark()
        key("space")
        if orca_version() >= (45, 2):
            self.assertSays(mark, r"Locked: 1x1 %s" % TRACED_VALUES["1x1"])
        # Back on 1x1 (a focus change also leaves flat review), then Orca's left click on it:
        # Orca clicks where the object is, so the values must stay locked.
        key("Tab", "shift+Tab")
        mark = ORCA.log.mark()
        key("KP_Divide")
        self.assertTrue(wait_for(lambda: clipboard() == TRACED_VALUES["1x1"], 10),
                        "copied %r; said %r" % (clipboard(), ORCA.log.since(mark)))
        if orca_version() >= (45, 2):
            self.assertSays(mark, r"Copied %s" % TRACED_VALUES["1x1"])
        centres = self.panel_centres()
        for control, spoken in (("Panel1x1", r"1x1: %s" % TRACED_VALUES["1x1"]),
                                ("Panel5x5", r"5x5: %s" % TRACED_VALUES["5x5"]),
                                ("Panel20x20", r"20x20: #"), ("Label1", r"About")):
            mark = ORCA.log.mark()
            x, y = centres[control]
            # From another object: Orca speaks the object under the pointer when it changes.
            run("xdotool", "mousemove", *(str(v) for v in centres["Label2"]))
            time.sleep(0.5)
            run("xdotool", "mousemove", str(x), str(y))
            self.assertSays(mark, spoken)
        mark = ORCA.log.mark()
        key("space")
        if orca_version() >= (45, 2):
            self.assertSays(mark, r"^Unlocked")

    def test_5_the_about_box_is_read_and_closes(self):
        mark = ORCA.log.mark()
        key("Tab", "Tab", "Tab")  # from 1x1 to About
        self.assertSays(mark, r"^About (push )?button")
        mark = ORCA.log.mark()
        key("KP_Divide")  # Orca's click on it
        self.assertSays(mark, r"mSwatchet v1\.04 - RQ3")
        self.assertSays(mark, r"^OK (push )?button")
        mark = ORCA.log.mark()
        key("Return")
        self.assertSays(mark, re.escape(TITLE) + r" frame")
        self.assertTrue(wait_for(lambda: run("xdotool", "search", "--name", "^mswatchet$")
                                 .split() == [], 5))

    def test_6_the_details_window_reads_its_rows_and_contrast_lines(self):
        # The main window in the top-left corner, so that the details window opens to its right,
        # above the dark yellow square (#656400) sampled here. Centred by openbox, it would open
        # below it, over that square.
        run("xdotool", "windowmove", "--sync", str(main_window()), "0", "0")
        run("xdotool", "mousemove", "640", "600")
        time.sleep(0.5)
        mark = ORCA.log.mark()
        key("F2")
        self.assertSays(mark, r"mSwatchet details frame")
        mark = ORCA.log.mark()
        key("Tab")  # the first row has the focus from the start
        self.assertSays(mark, r"^hex: #656400 (push )?button")
        key("space")  # locked from here, as from the main window: the mouse may roam
        details = int(run("xdotool", "search", "--name", "^mSwatchet details$").split()[0])
        centres = {}
        for name, (_, window) in x_controls(details).items():
            info = run("xwininfo", "-id", str(window))
            value = lambda k: int(re.search(k + r":\s+(-?\d+)", info).group(1))
            centres[name] = (value("Absolute upper-left X") + value("Width") // 2,
                             value("Absolute upper-left Y") + value("Height") // 2)
        for control, spoken in (
                ("LabelWhite", r"against white: 6\.21 to 1, AA for all text, AAA for large text"),
                ("RowWords", r"words: (very )?dark yellow"),
                ("Magnifier", r"21 x 21 square around x=640, y=600, magnified 8 times")):
            mark = ORCA.log.mark()
            run("xdotool", "mousemove", *(str(v) for v in centres["LabelKeys"]))
            time.sleep(0.5)
            run("xdotool", "mousemove", *(str(v) for v in centres[control]))
            self.assertSays(mark, spoken)
        mark = ORCA.log.mark()
        key("Escape")
        self.assertSays(mark, re.escape(TITLE) + r" frame")
        key("space")


if __name__ == "__main__":
    passed = unittest.main(verbosity=2, exit=False).result.wasSuccessful()
    # Orca's own account of a failure is in its log: kept then.
    if passed and not os.environ.get("MSW_KEEP_ORCA_LOG"):
        shutil.rmtree(FOLDER, ignore_errors=True)
    else:
        print("Orca's log:", os.path.join(FOLDER, "orca-debug.log"))
    sys.exit(0 if passed else 1)
