#!/usr/bin/python3
"""The native program as a screen reader meets it: a real AT-SPI client (pyatspi) on a private
session bus of the test's own, where the accessibility bus and its registry start by D-Bus
activation, over the end-to-end suite's test pattern on an X display of the caller's."""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest
import warnings

from session_support import (TITLE, SessionBus, clipboard, main_window, run, wait_for,
                             x_controls, x_geometry)

# pyatspi's own calls into its library's older names.
warnings.filterwarnings("ignore", category=DeprecationWarning)

PROGRAM = os.environ["MSW_LINUX_EXE"]
PATTERN = os.environ["MSW_PATTERN_EXE"]

TRACED = (640, 200)  # one odd pixel: #C86432 in the 1x1 square
ONE_RED = (640, 400)  # black with one red pixel in the 5x5 square


class Program:
    def __init__(self, env, output):
        self.output = output
        with open(output, "w") as out:
            self.process = subprocess.Popen([PROGRAM], env=env, stdout=out, stderr=out)
        if not wait_for(lambda: main_window() is not None, 30):
            raise RuntimeError("the program's window did not appear")
        self.window = main_window()

    def stop(self):
        self.process.terminate()
        return self.process.wait(20)

    def written(self):
        with open(self.output) as f:
            return f.read()

    def threads(self):
        return len(os.listdir("/proc/%d/task" % self.process.pid))

    def sockets(self):
        folder = "/proc/%d/fd" % self.process.pid
        return sum(1 for fd in os.listdir(folder)
                   if os.readlink(os.path.join(folder, fd)).startswith("socket:"))


FOLDER = tempfile.mkdtemp(prefix="msw-atspi-")
BUS = None
PATTERN_PROCESS = None
APP = None
pyatspi = None
GLib = None


def setUpModule():
    global BUS, PATTERN_PROCESS, APP, pyatspi, GLib
    runtime = os.path.join(FOLDER, "runtime")
    os.makedirs(runtime, mode=0o700)
    BUS = SessionBus(os.path.join(FOLDER, "bus"), accessibility=True)
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = BUS.address
    os.environ["XDG_RUNTIME_DIR"] = runtime
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    os.environ.pop("NO_AT_BRIDGE", None)
    PATTERN_PROCESS = subprocess.Popen([PATTERN], stdout=subprocess.PIPE, text=True)
    if PATTERN_PROCESS.stdout.readline().strip() != "ready":
        raise RuntimeError("the test pattern did not start")
    # Only now: the client finds its bus through the environment as it loads.
    import pyatspi as module
    from gi.repository import GLib as glib
    pyatspi, GLib = module, glib
    Suite.program = Program(dict(os.environ), os.path.join(FOLDER, "program.out"))
    found = []

    def find():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "mswatchet":
                found.append(app)
                return True
        return False

    if not wait_for(find, 20):
        raise RuntimeError("the program is not on the accessibility bus")
    APP = found[0]

    # The program can join the bus before its first tick has written the panels: until this
    # client has taken the name changes that tick raised, it still holds the names of before.
    def first_tick_heard():
        return any(c.getRole() == pyatspi.ROLE_PUSH_BUTTON and c.name.startswith("1x1:")
                   for f in APP if f.getRole() == pyatspi.ROLE_FRAME for c in f)

    if not wait_for(first_tick_heard, 10, pump):
        raise RuntimeError("the panels' names never carried their values")


def tearDownModule():
    if Suite.program:
        Suite.program.stop()
    if PATTERN_PROCESS:
        PATTERN_PROCESS.kill()
        PATTERN_PROCESS.wait()
    if BUS:
        BUS.stop()
    shutil.rmtree(FOLDER, ignore_errors=True)


def pump(seconds):
    """Lets the client's main context deliver events for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


class Events:
    """Events of one type, collected while the test pumps."""

    def __init__(self, kind):
        self.kind = kind
        self.seen = []
        pyatspi.Registry.registerEventListener(self.on_event, kind)

    def on_event(self, event):
        self.seen.append(event)

    def close(self):
        pyatspi.Registry.deregisterEventListener(self.on_event, self.kind)


class Suite(unittest.TestCase):
    program = None

    def frame(self):
        # The main window's; the details window is a frame of its own once it was opened.
        frames = [c for c in APP if c.getRole() == pyatspi.ROLE_FRAME and c.name == TITLE]
        self.assertEqual(len(frames), 1)
        return frames[0]

    def details(self):
        frames = [c for c in APP
                  if c.getRole() == pyatspi.ROLE_FRAME and c.name == "mSwatchet details"]
        return frames[0] if frames else None

    def child(self, role, prefix):
        for c in self.frame():
            if c.getRole() == role and c.name.startswith(prefix):
                return c
        self.fail("no %s named %s..." % (role, prefix))

    def lock_label(self):
        return next(c for c in self.frame()
                    if c.getRole() == pyatspi.ROLE_LABEL and "lock" in c.name.lower())

    def point_at(self, spot):
        run("xdotool", "mousemove", str(spot[0]), str(spot[1]))
        self.assertTrue(wait_for(lambda: self.child(pyatspi.ROLE_LABEL, "x=").name ==
                                 "x=%d, y=%d" % spot, 10, pump))
        # One more tick: the panels are written after the coordinates.
        time.sleep(0.25)

    def type_to_program(self, *keys):
        run("xdotool", "windowfocus", "--sync", str(self.program.window))
        run("xdotool", "key", "--clearmodifiers", *keys)

    def expected_name(self, caption, size):
        """What the panel's name must say: the texts its labels show now, and the words."""
        shown = x_controls(self.program.window)
        return "%s: %s, lightness %s, " % (caption, shown["Label" + size][0],
                                           shown["Label" + size + "_HSL"][0][2:])

    def test_the_tree_a_screen_reader_walks(self):
        self.assertEqual(self.frame().name, TITLE)
        roles = [(c.getRole(), c.name) for c in self.frame()]
        buttons = [name for role, name in roles if role == pyatspi.ROLE_PUSH_BUTTON]
        self.assertEqual([b.split(":")[0] for b in buttons], ["About", "1x1", "5x5", "20x20"])
        labels = [name for role, name in roles if role == pyatspi.ROLE_LABEL]
        self.assertIn("Pixel :", labels)
        self.assertIn("(Space to lock values)", labels)
        # A push button's action, which readers look for by name; what it does is said beside.
        for prefix, does in (("1x1:", "Copy"), ("20x20:", "Copy"), ("About", "Open")):
            act = self.child(pyatspi.ROLE_PUSH_BUTTON, prefix).queryAction()
            self.assertEqual((act.nActions, act.getName(0), act.getDescription(0)),
                             (1, "click", does))
        label = self.child(pyatspi.ROLE_LABEL, "Pixel")
        self.assertEqual(label.queryAction().nActions, 0)
        self.assertTrue(self.frame().getState().contains(pyatspi.STATE_SHOWING))
        # With the keyboard focus the frame is the active window, where a screen reader starts.
        run("xdotool", "windowfocus", "--sync", str(self.program.window))
        self.assertTrue(wait_for(
            lambda: self.frame().getState().contains(pyatspi.STATE_ACTIVE), 5, pump))

    def test_tab_moves_the_focus_over_the_panels_and_about(self):
        run("xdotool", "windowfocus", "--sync", str(self.program.window))
        self.assertTrue(wait_for(
            lambda: self.frame().getState().contains(pyatspi.STATE_ACTIVE), 5, pump))
        focused = lambda: [c.name.split(":")[0] for c in self.frame()
                           if c.getState().contains(pyatspi.STATE_FOCUSED)]
        order = ["1x1", "5x5", "20x20", "About"]
        # The first panel has it from the start; an earlier test may have tabbed.
        self.assertTrue(wait_for(lambda: len(focused()) == 1, 5, pump), focused())
        at = order.index(focused()[0])
        for step, key in ((1, "Tab"), (1, "Tab"), (1, "Tab"), (1, "Tab"), (1, "Tab"),
                          (-1, "shift+Tab"), (-1, "shift+Tab")):
            at = (at + step) % len(order)
            self.type_to_program(key)
            self.assertTrue(wait_for(lambda: focused() == [order[at]], 5, pump),
                            "after %s: %s" % (key, focused()))
        # Tab is still a character typed on the window: the lock stays as it was.
        self.assertEqual(self.lock_label().name, "(Space to lock values)")

    def test_names_follow_the_pointer(self):
        changes = Events("object:property-change:accessible-name")
        try:
            for spot, first in ((TRACED, "1x1: #C86432, lightness 125, dark orange"),
                                (ONE_RED, "1x1: #000000, lightness 0, black")):
                self.point_at(spot)
                button = self.child(pyatspi.ROLE_PUSH_BUTTON, "1x1:")
                self.assertEqual(button.name, first)
                for caption, size, words in (("5x5", "5x5", None), ("20x20", "20x20", None)):
                    name = self.child(pyatspi.ROLE_PUSH_BUTTON, caption + ":").name
                    self.assertTrue(name.startswith(self.expected_name(caption, size)), name)
            self.assertEqual(self.child(pyatspi.ROLE_PUSH_BUTTON, "5x5:").name,
                             "5x5: #0A0000, lightness 5, black")
            pump(0.5)
            renamed = [e.any_data for e in changes.seen
                       if e.source.getRole() == pyatspi.ROLE_PUSH_BUTTON]
            # Asked for before, so a client hears that the name changed, with the new one; but
            # not for the focused panel, whose every change a screen reader would speak (it is
            # transient: clients ask it afresh).
            for caption in ("1x1", "5x5", "20x20"):
                panel = self.child(pyatspi.ROLE_PUSH_BUTTON, caption + ":")
                focused = panel.getState().contains(pyatspi.STATE_FOCUSED)
                self.assertTrue(panel.getState().contains(pyatspi.STATE_TRANSIENT))
                self.assertEqual(panel.name in renamed, not focused, (caption, renamed))
        finally:
            changes.close()

    def test_extents_are_the_windows_and_the_point_finds_the_panel(self):
        frame = self.frame()
        self.assertEqual(tuple(frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)),
                         x_geometry(self.program.window))
        shown = x_controls(self.program.window)
        fx, fy, _, _ = x_geometry(self.program.window)
        for panel in ("1x1", "5x5", "20x20"):
            button = self.child(pyatspi.ROLE_PUSH_BUTTON, panel + ":")
            box = x_geometry(shown["Panel" + panel][1])
            component = button.queryComponent()
            self.assertEqual(tuple(component.getExtents(pyatspi.DESKTOP_COORDS)), box)
            self.assertEqual(tuple(component.getExtents(pyatspi.WINDOW_COORDS)),
                             (box[0] - fx, box[1] - fy, box[2], box[3]))
            centre = (box[0] + box[2] // 2, box[1] + box[3] // 2)
            hit = frame.queryComponent().getAccessibleAtPoint(*centre, pyatspi.DESKTOP_COORDS)
            self.assertIsNotNone(hit)
            self.assertTrue(hit.name.startswith(panel + ":"), hit.name)
        gap = x_geometry(shown["Panel1x1"][1])
        self.assertIsNone(frame.queryComponent().getAccessibleAtPoint(
            gap[0] + gap[2] + 2, gap[1] + 5, pyatspi.DESKTOP_COORDS))

    def test_the_copy_action_copies_as_the_click_does(self):
        self.point_at(TRACED)
        for caption, hex_text in (("5x5", "#820402"), ("1x1", "#C86432"),
                                  ("20x20", "#7F0000")):
            self.child(pyatspi.ROLE_PUSH_BUTTON, caption + ":").queryAction().doAction(0)
            self.assertTrue(wait_for(lambda: clipboard() == hex_text, 5),
                            "%s copied %r" % (caption, clipboard()))

    def test_lock_copy_and_unlock_are_each_announced_once(self):
        self.point_at(TRACED)
        said = Events("object:announcement")
        try:
            texts = lambda: [e.any_data for e in said.seen]
            self.type_to_program("space")
            self.assertTrue(wait_for(lambda: texts(), 5, pump))
            pump(1.0)  # ten ticks: none of them may speak
            self.assertEqual(texts(), ["Locked: 1x1 #C86432, 5x5 #820402, 20x20 #7F0000"])
            self.assertEqual(said.seen[0].source.getRole(), pyatspi.ROLE_FRAME)

            del said.seen[:]
            self.child(pyatspi.ROLE_PUSH_BUTTON, "5x5:").queryAction().doAction(0)
            self.assertTrue(wait_for(lambda: texts(), 5, pump))
            self.type_to_program("ctrl+c")
            self.assertTrue(wait_for(lambda: len(texts()) == 2, 5, pump))
            pump(1.0)
            self.assertEqual(texts(), ["Copied #820402", "Copied #C86432"])

            del said.seen[:]
            self.type_to_program("space")
            self.assertTrue(wait_for(lambda: texts(), 5, pump))
            pump(1.0)
            self.assertEqual(texts(), ["Unlocked"])
        finally:
            said.close()
            if self.lock_label().name.startswith("LOCKED"):
                self.type_to_program("space")

    def test_the_details_window_reads_its_rows_and_contrast_lines(self):
        # The details window opens right of the main one, over the traced square: aim below it.
        self.point_at(ONE_RED)
        said = Events("object:announcement")
        try:
            self.type_to_program("F2")
            showing = lambda: (self.details() is not None and
                               self.details().getState().contains(pyatspi.STATE_SHOWING))
            self.assertTrue(wait_for(showing, 10, pump))
            buttons = lambda: [c.name for c in self.details()
                               if c.getRole() == pyatspi.ROLE_PUSH_BUTTON]
            labels = lambda: [c.name for c in self.details() if c.getRole() == pyatspi.ROLE_LABEL]
            self.assertEqual(buttons(), [
                "HEX: #000000", "hex: #000000", "RGB: rgb(0, 0, 0)", "HSL: hsl(0, 0%, 0%)",
                "HSV: hsv(0, 0%, 0%)", "OKLCH: oklch(0.00% 0 none)", "words: black"])
            for line in ("against white: 21.00 to 1, AAA for all text",
                         "against black: 1.00 to 1, fails for all text and non-text",
                         "21 x 21 square around x=640, y=400, magnified 8 times"):
                self.assertIn(line, labels())
            # Each row's action copies it, and the copy is said once.
            hsl = next(c for c in self.details() if c.name.startswith("HSL:"))
            action = hsl.queryAction()
            self.assertEqual((action.nActions, action.getName(0), action.getDescription(0)),
                             (1, "click", "Copy"))
            action.doAction(0)
            self.assertTrue(wait_for(lambda: clipboard() == "hsl(0, 0%, 0%)", 5))
            pump(1.0)
            self.assertEqual([e.any_data for e in said.seen], ["Copied hsl(0, 0%, 0%)"])
            # The names follow the pointer, as the main window's do.
            run("xdotool", "mousemove", "640", "600")
            self.assertTrue(wait_for(lambda: "HEX: #656400" in buttons(), 10, pump), buttons())
            self.assertIn("21 x 21 square around x=640, y=600, magnified 8 times", labels())
            run("xdotool", "windowfocus", "--sync", str(self.details_window()))
            run("xdotool", "key", "--clearmodifiers", "Escape")
            self.assertTrue(wait_for(lambda: not showing(), 10, pump))
        finally:
            said.close()
            if showing():
                self.type_to_program("F2")

    def details_window(self):
        ids = run("xdotool", "search", "--name", "^mSwatchet details$").split()
        return int(ids[0])

    def test_the_about_box_is_an_alert_with_its_text_and_focused_button(self):
        dialogs = lambda: [c for c in APP if c.getRole() == pyatspi.ROLE_ALERT]
        self.point_at(TRACED)
        self.child(pyatspi.ROLE_PUSH_BUTTON, "1x1:").queryAction().doAction(0)
        self.assertTrue(wait_for(lambda: clipboard() == "#C86432", 5))
        self.child(pyatspi.ROLE_PUSH_BUTTON, "About").queryAction().doAction(0)
        self.assertTrue(wait_for(lambda: len(dialogs()) == 1, 10))
        # The message is modal: the window's actions are refused meanwhile, as its clicks are.
        self.child(pyatspi.ROLE_PUSH_BUTTON, "5x5:").queryAction().doAction(0)
        pump(0.5)
        self.assertEqual(clipboard(), "#C86432")
        dialog = dialogs()[0]
        self.assertEqual(dialog.name, "mswatchet")
        parts = [(c.getRole(), c.name) for c in dialog]
        self.assertEqual(parts, [(pyatspi.ROLE_LABEL, "mSwatchet v1.04 - RQ3"),
                                 (pyatspi.ROLE_PUSH_BUTTON, "OK")])
        ok = dialog[1]
        self.assertTrue(wait_for(lambda: ok.getState().contains(pyatspi.STATE_FOCUSED), 5, pump))
        box = tuple(ok.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))
        self.assertGreater(box[2], 0)
        ok.queryAction().doAction(0)
        self.assertTrue(wait_for(lambda: not dialogs(), 10))
        self.assertEqual(run("xdotool", "search", "--name", "^mswatchet$").split(), [])


class WithoutAccessibilityBus(unittest.TestCase):
    """Where no accessibility bus can be reached the program starts and runs as it always did:
    no word on stderr, no thread or connection of the bridge's."""

    maxDiff = None

    def start(self, env):
        self.assertIsNone(main_window(), "the main suite's program is still up")
        program = Program(env, os.path.join(FOLDER, "quiet.out"))
        try:
            time.sleep(1.0)
            return program.written(), program.threads(), program.sockets()
        finally:
            program.stop()

    def test_no_session_bus_and_a_session_bus_without_at_spi(self):
        if Suite.program:  # one program window at a time
            # Read and used by a client all along, it still ends as it always did: silently,
            # with nothing left behind (the sanitized build reports leaks at exit).
            status = Suite.program.stop()
            self.assertEqual(Suite.program.written(), "")
            self.assertEqual(status, 0)
            Suite.program = None
        base = {k: v for k, v in os.environ.items()
                if k not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")}
        empty_runtime = os.path.join(FOLDER, "empty-runtime")
        os.makedirs(empty_runtime, mode=0o700, exist_ok=True)
        base["XDG_RUNTIME_DIR"] = empty_runtime
        without = self.start(base)
        bus = SessionBus(os.path.join(FOLDER, "plain-bus"), accessibility=False)
        try:
            plain = self.start(dict(base, DBUS_SESSION_BUS_ADDRESS=bus.address))
        finally:
            bus.stop()
        self.assertEqual(without[0], "")
        self.assertEqual(plain[0], "")
        # The question to the session bus leaves nothing behind.
        self.assertEqual(plain[1:], without[1:])


if __name__ == "__main__":
    unittest.main(verbosity=2)
