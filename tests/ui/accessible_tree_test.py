"""What a screen reader sees of the program's windows, through AT-SPI.

Run by accessible_tree_test.sh inside a virtual X server and a session bus; the argument is the
program. Exits 0 when every check holds, 1 with the failed checks listed otherwise.
"""

import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

# Each window's whole tree as a reader walks it: depth, role, name and value (a slider's
# number, a text's text, a check box's state). A control added, lost, renamed or given another
# role shows here.
def contrast_rows():
    rows = []
    for pair in ("Text", "New link", "Visited link", "Active link"):
        rows += [(2, "table row header", f"{pair} on background", None),
                 (2, "table cell", "21.00 to 1", None),
                 (2, "table cell", "AA pass, AAA pass", None),
                 (2, "table cell", "AA pass, AAA pass", None),
                 (2, "table cell", "Lc 106.0 body text", None),
                 (2, "push button", "", None),  # the suggestions, hidden while the pair passes
                 (2, "push button", "", None)]
    for link in ("New link", "Visited link", "Active link"):
        rows += [(2, "table row header", f"{link} against text", None),
                 (2, "table cell", "1.00 to 1", None),
                 (2, "table cell", "not needed: links are underlined", None),
                 (2, "table cell", "", None),
                 (2, "table cell", "", None),
                 (2, "push button", "", None),
                 (2, "push button", "", None)]
    return rows


MENUS = [
    (1, "menu bar", "", None),
    (2, "menu item", "File", None), (3, "popup menu", "", None),
    (4, "menu item", "Load Colors", None), (4, "menu item", "Save Colors", None),
    (4, "menu item", "Save Colors As", None), (4, "separator", "", None),
    (4, "menu item", "Exit", None),
    (2, "menu item", "Edit", None), (3, "popup menu", "", None),
    (4, "menu item", "Copy Body Tag", None), (4, "menu item", "Copy", None),
    (4, "separator", "", None),
    (4, "menu item", "Copy CSS", None), (4, "menu item", "Copy CSS As", None),
    (5, "popup menu", "", None),
    (6, "menu item", "Hex", None), (6, "menu item", "rgb()", None),
    (6, "menu item", "hsl()", None), (6, "menu item", "oklch()", None),
    (6, "menu item", "Custom Properties", None),
    (4, "separator", "", None),
    (4, "menu item", "Undo", None), (4, "menu item", "Redo", None),
    (2, "menu item", "Options", None), (3, "popup menu", "", None),
    (4, "menu item", "Background Color", None), (4, "menu item", "Text Color", None),
    (4, "menu item", "New Link Color", None), (4, "menu item", "Visited Link Color", None),
    (4, "menu item", "Active Link Color", None),
    (2, "menu item", "Tools", None), (3, "popup menu", "", None),
    (4, "menu item", "Background Image...", None), (4, "menu item", "Enter RGB Value...", None),
    (4, "menu item", "Pick Color...", None), (4, "separator", "", None),
    (4, "menu item", "Check Contrast...", None),
    (2, "menu item", "Help", None), (3, "popup menu", "", None),
    (4, "menu item", "About", None),
]

START_TAG = ('<BODY BGCOLOR="#FFFFFF" TEXT="#000000" LINK="#000000"  \n'
             'VLINK="#000000"  ALINK="#000000">')

TREES = {
    ("frame", "Tintorel"): MENUS + [
        # The scroll area, its viewport and the window's surface; no bevel is listed.
        (1, "filler", "", None), (2, "filler", "", None), (3, "filler", "", None),
        (4, "label", "Value :", None), (4, "label", "RGB", None),
        (4, "text", "RGB", "#FFFFFF"),
        (4, "label", "255", None), (4, "label", "255", None), (4, "label", "255", None),
        (4, "label", "FF", None), (4, "label", "FF", None), (4, "label", "FF", None),
        (4, "push button", "Darker", None),
        (4, "slider", "Background red", 255),
        (4, "slider", "Background green", 255),
        (4, "slider", "Background blue", 255),
        (4, "push button", "Lighter", None),
        (4, "push button", "Save Colors As", None),
        (4, "push button", "Load Colors", None),
        (4, "push button", "Pick Color", None),
        (4, "push button", "Background Image", None),
        (4, "push button", "Enter RGB Value", None),
        (4, "push button", "Copy Body Tag", None),
        (4, "image", "Hint", None),
        (4, "label", "", None),  # the hint line, empty until the mouse moves
        (4, "text", "BODY tag", START_TAG),
        # Qt's text box: its viewport and the containers of its two scroll bars, which are off.
        (5, "filler", "", None), (5, "filler", "", None), (6, "scroll bar", "", 0),
        (5, "filler", "", None), (6, "scroll bar", "", 0),
        (4, "filler", "Preview", None),
        (5, "filler", "Page background", None),
        (5, "label", "Preview Area", None),
        (5, "label", "Text Color", None),
        (5, "label", "New Link Color", None),
        (5, "label", "Visited Link Color", None),
        (5, "label", "Active Link Color", None),
    ],
    ("dialog", "Enter RGB Value"): [
        (1, "label", "RGB Value must be 6 characters", None),
        (1, "text", "RGB Value", ""),
        (1, "push button", "Accept", None),
        (1, "push button", "Cancel", None),
    ],
    ("dialog", "About"): [
        (1, "image", "Tintorel logo", None),
        (1, "label", "Tintorel", None),
        (1, "label", "Version: 1.0", None),
        (1, "push button", "OK", None),
    ],
    ("frame", "Contrast"): [
        (1, "table", "Contrast of the page's colour pairs", None),
        (2, "table column header", "Ratio", None),
        (2, "table column header", "Body text", None),
        (2, "table column header", "Large text", None),
        (2, "table column header", "APCA", None),
        (2, "table column header", "Nearest passing colour", None),
    ] + contrast_rows() + [
        (1, "check box", "Links are underlined", "checked"),
        (1, "combo box", "None", None),
        (2, "list", "", None),
        (3, "list item", "None", None), (3, "list item", "Protanopia", None),
        (3, "list item", "Deuteranopia", None), (3, "list item", "Tritanopia", None),
        (3, "list item", "Achromatopsia", None),
        (1, "label", "Colour vision:", None),
        (1, "image", "Preview as the chosen colour vision sees it", None),
    ],
}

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


def walk_with_depth(node, depth=0):
    yield depth, node
    for child in node:
        if child is not None:
            yield from walk_with_depth(child, depth + 1)


def value_of(node):
    role = node.getRoleName()
    if role in ("slider", "scroll bar"):
        return int(node.queryValue().currentValue)
    if role == "text":
        return node.queryText().getText(0, -1)
    if role == "check box":
        return "checked" if node.getState().contains(pyatspi.STATE_CHECKED) else "unchecked"
    return None


def trigger_menu_item(app, name):
    item = find(app, "menu item", name)
    if check(item is not None, f"no menu item {name!r}"):
        item.queryAction().doAction(0)


def find_window(app, role, name, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for window in app:
            if window is not None and (window.getRoleName(), window.name) == (role, name):
                return window
        time.sleep(0.1)
    return None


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


def check_trees(app):
    for item in ("Enter RGB Value...", "About", "Check Contrast..."):
        trigger_menu_item(app, item)
    for (role, name), expected in TREES.items():
        window = find_window(app, role, name)
        if not check(window is not None, f"no {role} named {name!r} among the windows "
                     f"{[(w.getRoleName(), w.name) for w in app if w is not None]}"):
            continue
        actual = [(depth, node.getRoleName(), node.name, value_of(node))
                  for depth, node in walk_with_depth(window) if depth > 0]
        if actual != expected:
            lines = [f"the tree of the {role} {name!r} differs:"]
            for i in range(max(len(actual), len(expected))):
                a = actual[i] if i < len(actual) else None
                e = expected[i] if i < len(expected) else None
                if a != e:
                    lines.append(f"  at {i}: found {a}, expected {e}")
            failures.append("\n".join(lines))


def check_contrast_table(app):
    window = find_window(app, "frame", "Contrast")
    table = find(window, "table", "Contrast of the page's colour pairs") if window else None
    if not check(table is not None, "no contrast table"):
        return
    grid = table.queryTable()
    check((grid.nRows, grid.nColumns) == (7, 6),
          f"the contrast table has {grid.nRows} rows, {grid.nColumns} columns, not 7 and 6")
    header = grid.getRowHeader(0)
    check(header is not None and header.name == "Text on background",
          f"row 1's header is {header.name if header else None!r}, not 'Text on background'")
    column = grid.getColumnHeader(0)
    check(column is not None and column.name == "Ratio",
          f"column 1's header is {column.name if column else None!r}, not 'Ratio'")
    cell = grid.getAccessibleAt(0, 1)
    check(cell is not None and cell.name == "AA pass, AAA pass",
          f"row 1's body-text verdict reads {cell.name if cell else None!r}")


def check_target_announced_once(app):
    """Options > Text Color: the hex field tells its new text once, the sliders their names."""
    hex_field = find(app, "text", "RGB")
    if hex_field is None:
        return
    inserted = []
    renamed = []

    def on_text(event):
        if event.source == hex_field and event.type.endswith("insert"):
            inserted.append(event.any_data)

    def on_name(event):
        if event.source.getRoleName() == "slider":
            renamed.append(event.source.name)

    pyatspi.Registry.registerEventListener(on_text, "object:text-changed")
    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    run_loop_until(lambda: trigger_menu_item(app, "Text Color"),
                   lambda: len(renamed) >= 3 and inserted, seconds=5)
    # A moment more for any stragglers.
    run_loop_until(lambda: None, lambda: False, seconds=1)
    pyatspi.Registry.deregisterEventListener(on_text, "object:text-changed")
    pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")
    check(inserted == ["#000000"],
          f"selecting Text Color put {inserted} into the hex field, not once '#000000'")
    check(sorted(renamed) == ["Text blue", "Text green", "Text red"],
          f"selecting Text Color renamed the sliders {renamed}")


def check_verdict_announced(app):
    """Grey text on the (by now light cyan) background fails: the first row's verdict cell is
    renamed, and its ratio reads in words."""
    red = find(app, "slider", "Text red")
    window = find_window(app, "frame", "Contrast")
    if red is None or window is None:
        return
    renamed = []

    def on_name(event):
        if event.source.getRoleName() == "table cell":
            renamed.append(event.source.name)

    def set_grey():
        for channel in ("red", "green", "blue"):
            find(app, "slider", f"Text {channel}").queryValue().currentValue = 0x77

    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    run_loop_until(set_grey, lambda: "AA fail, AAA fail" in renamed, seconds=5)
    pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")
    check("AA fail, AAA fail" in renamed,
          f"grey text announced the table cells {renamed}, no 'AA fail, AAA fail'")
    grid = find(window, "table", "Contrast of the page's colour pairs").queryTable()
    cells = [grid.getAccessibleAt(0, c).name for c in range(2)]
    check(re.fullmatch(r"\d+\.\d\d to 1", cells[0]) is not None
          and cells[1] == "AA fail, AAA fail",
          f"grey text reads {cells}, not a ratio 'to 1' and 'AA fail, AAA fail'")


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
            check_trees(app)
            check_contrast_table(app)
            check_setting_a_value(app)
            check_buttons(app)
            check_target_announced_once(app)
            check_verdict_announced(app)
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
