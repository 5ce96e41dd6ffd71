"""What a screen reader sees of the main window, through AT-SPI.

Run by accessible_tree_test.sh inside a virtual X server and a session bus; the argument is the
program. Exits 0 when every check holds, 1 with the failed checks listed otherwise.
"""

import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

# Role, name and description of every control a reader has to find.
CONTROLS = [
    ("slider", "Background red", "Move slider to set the amount of red color"),
    ("slider", "Background green", "Move slider to set the amount of green color"),
    ("slider", "Background blue", "Move slider to set the amount of blue color"),
    ("push button", "Lighter", "Click here to light up the active color"),
    ("push button", "Darker", "Click here to make the active color darker"),
    ("push button", "Save Colors As", "Click here to save the colors"),
    ("push button", "Load Colors", "Click here to Open saved colors"),
    ("push button", "Pick Color", "Click here to pick color from standart windows palette"),
    ("push button", "Background Image", "Click here to choose a background image"),
    ("push button", "Enter RGB Value", "Click to Enter a hex-value"),
    ("push button", "Copy Body Tag", "Copy the bodytag to clipboard"),
    ("text", "RGB", ""),
    ("text", "BODY tag", "Copy and paste this bodytag into your html document"),
    ("label", "255", "Red value"),
    ("label", "FF", "Blue hex"),
    ("label", "Preview Area", ""),
    ("label", "Text Color", "Click here to set the text color"),
    ("label", "New Link Color", "Click here to set new link color"),
    ("label", "Visited Link Color", "Click here to set visited link color"),
    ("label", "Active Link Color", "Click here to set the active link color"),
]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def find_application(name, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name and app.childCount > 0:
                return app
        time.sleep(0.1)
    return None


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def find(app, role, name):
    for node in walk(app):
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def run_loop_until(action, done, seconds=10):
    """Runs `action` inside the event loop, then keeps the loop running, so that events arrive,
    until `done()` holds or `seconds` have passed."""
    deadline = time.monotonic() + seconds

    def poll():
        if done() or time.monotonic() > deadline:
            pyatspi.Registry.stop()
            return False
        return True

    GLib.timeout_add(10, lambda: action() and False)
    GLib.timeout_add(50, poll)
    pyatspi.Registry.start()


def check_controls(app):
    nodes = [(node.getRoleName(), node.name, node.description) for node in walk(app)]
    for role, name, description in CONTROLS:
        if (role, name, description) in nodes:
            continue
        found = [d for r, n, d in nodes if (r, n) == (role, name)]
        failures.append(f"no {role} named {name!r} described {description!r}; "
                        f"descriptions of that name: {found}")


def check_sliders(app):
    for name in ("Background red", "Background green", "Background blue"):
        slider = find(app, "slider", name)
        if slider is None:
            continue
        value = slider.queryValue()
        check((value.currentValue, value.minimumValue, value.maximumValue) == (255, 0, 255),
              f"slider {name!r}: value {value.currentValue} of {value.minimumValue} to "
              f"{value.maximumValue}, not 255 of 0 to 255")
        check(value.minimumIncrement == 10,
              f"slider {name!r}: step {value.minimumIncrement}, not 10")
        check(slider.getState().contains(pyatspi.STATE_FOCUSABLE),
              f"slider {name!r} is not focusable")


def check_setting_a_value(app):
    red = find(app, "slider", "Background red")
    hex_field = find(app, "text", "RGB")
    if red is None or hex_field is None:
        return
    announced = []

    def on_value(event):
        if event.source == red:
            announced.append(red.queryValue().currentValue)

    pyatspi.Registry.registerEventListener(on_value, "object:property-change:accessible-value")

    def set_red():
        red.queryValue().currentValue = 100

    run_loop_until(set_red, lambda: 100 in announced
                   and hex_field.queryText().getText(0, -1) == "#64FFFF")
    pyatspi.Registry.deregisterEventListener(on_value, "object:property-change:accessible-value")
    check(red.queryValue().currentValue == 100, "the red slider did not take the value 100")
    check(100 in announced, f"setting the red slider announced {announced}, not 100")
    text = hex_field.queryText()
    check(text.getText(0, -1) == "#64FFFF",
          f"after red 100 the hex field reads {text.getText(0, -1)!r}, not '#64FFFF'")
    check(find(app, "label", "100") is not None, "no read-out named '100' after red 100")


def check_buttons(app):
    lighter = find(app, "push button", "Lighter")
    red = find(app, "slider", "Background red")
    if lighter is None or red is None:
        return
    action = lighter.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if check("Press" in names, f"the Lighter button's actions are {names}, no Press"):
        check(action.getKeyBinding(names.index("Press")) != "",
              "the Lighter button names no key")
        before = red.queryValue().currentValue
        run_loop_until(lambda: action.doAction(names.index("Press")),
                       lambda: red.queryValue().currentValue == min(255, before + 4))
        check(red.queryValue().currentValue == min(255, before + 4),
              f"pressing Lighter left red at {red.queryValue().currentValue}, not {before + 4}")


def main():
    with tempfile.TemporaryDirectory(prefix="tintorel_accessible_") as home:
        return run(home)


def run(home):
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
    program = subprocess.Popen([sys.argv[1]], env=env)
    try:
        app = find_application("Tintorel", 20)
        if check(app is not None, "the program did not appear on the accessibility bus"):
            check_controls(app)
            check_sliders(app)
            check_setting_a_value(app)
            check_buttons(app)
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
