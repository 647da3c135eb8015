"""What the accessibility suites share: a session bus of their own, commands, waits, and the
program's X windows read from outside."""
import os
import re
import subprocess
import time

TITLE = "mSwatchet v1.04"

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  {services}
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class SessionBus:
    """A dbus-daemon of the test's own. With `accessibility`, the system's session services
    (at-spi2-core's bus launcher among them) can be activated; without, none can."""

    def __init__(self, folder, accessibility):
        os.makedirs(folder, exist_ok=True)
        empty = os.path.join(folder, "services")
        os.makedirs(empty, exist_ok=True)
        services = ("<standard_session_servicedirs/>" if accessibility else
                    "<servicedir>%s</servicedir>" % empty)
        config = os.path.join(folder, "bus.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG.format(folder=folder, services=services))
        self.process = subprocess.Popen(
            ["dbus-daemon", "--config-file", config, "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            raise RuntimeError("dbus-daemon did not start")

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=False).stdout


def wait_for(done, seconds=10.0, pump=None):
    end = time.monotonic() + seconds
    while True:
        if done():
            return True
        if time.monotonic() > end:
            return False
        if pump:
            pump(0.05)
        else:
            time.sleep(0.05)


def main_window():
    ids = run("xdotool", "search", "--name", "^%s$" % re.escape(TITLE)).split()
    return int(ids[0]) if ids else None


def x_geometry(window):
    """The window's place on the screen and its size, as X has it."""
    info = run("xwininfo", "-id", str(window))
    value = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
    return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
            value("Height"))


def x_controls(window):
    """Control name -> (shown text, X window) for the program's child windows."""
    controls = {}
    for line in run("xwininfo", "-children", "-id", str(window)).splitlines():
        match = re.match(r"\s+(0x[0-9a-f]+) ", line)
        if not match:
            continue
        child = int(match.group(1), 16)
        props = run("xprop", "-id", str(child), "_MSW_CONTROL_NAME", "WM_NAME")
        name = re.search(r'_MSW_CONTROL_NAME\(\w+\) = "(.*)"', props)
        text = re.search(r'WM_NAME\(\w+\) = "(.*)"', props)
        if name and text:
            controls[name.group(1)] = (text.group(1), child)
    return controls


def clipboard():
    return run("xclip", "-o", "-selection", "clipboard")
