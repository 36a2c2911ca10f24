#!/usr/bin/python3
"""Hears the window as a screen reader does: through the AT-SPI bus.

Run by scripts/hear-window.sh, which starts an X server, a session bus and
the accessibility bus first; this script starts the window itself, reads its
accessible tree, drives it with keys and with the editor's EditableText
interface, and prints what a screen reader is given: each part's role, name
and description, and the events the window sends while its editor's cursor
moves and the program steps.

It needs Debian's python3-pyatspi (so /usr/bin/python3, whose modules those
are). It is a check made by hand, not a test: it prints what it hears, and
exits non-zero when the window cannot be reached at all, or when one of the
few things it checks (the names of a register, a cell and the labels, the
editor's line after the load, the read-only editor's text, the boxes) is
not heard as expected.

    scripts/hear-window.sh [path/to/Kestrin]
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# Keysyms of the keys pressed (X11's keysymdef.h).
KEYS = {"F1": 0xFFBE, "F7": 0xFFC4, "F8": 0xFFC5, "F9": 0xFFC6, "F10": 0xFFC7, "F12": 0xFFC9,
        "Up": 0xFF52, "Down": 0xFF54, "Right": 0xFF53, "Tab": 0xFF09, "Return": 0xFF0D}

# A small program: 5 + 7 stored at $004.
SUM = "LOAD M($002)\nADD M($003)\nSTOR M($004)\nHALT\n$0000000005\n$0000000007\n$0000000000\n"

# The events a screen reader listens for that tell of what changed.
EVENTS = [
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
    "object:state-changed:focused",
    "object:state-changed:showing",
    "object:text-caret-moved",
    "window:activate",
    "window:create",
    "focus:",
]

failures = []
heard = []  # (event type, role, name, description, detail1)


def say(text=""):
    print(text, flush=True)


def pump(seconds=0.3):
    """Lets the bus deliver what the window sent for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


def fresh(acc):
    """The accessible object with its cached properties dropped, so that its
    name and description are read anew from the window."""
    try:
        acc.clear_cache()
    except Exception:
        pass
    return acc


def role(acc):
    try:
        return acc.getRoleName()
    except Exception:
        return "?"


def describe(acc):
    """What a screen reader says of one part: its role, name and description."""
    acc = fresh(acc)
    text = f"[{role(acc)}] \"{acc.name}\""
    if acc.description:
        text += f" -- {acc.description!r}"
    return text


def on_event(event):
    try:
        source = event.source
        heard.append((event.type, role(source), source.name, source.description, event.detail1))
    except Exception as error:  # the part may be gone already
        heard.append((event.type, "?", f"<{error}>", "", event.detail1))


def take_heard(kinds=None):
    """The events heard since last asked, printed one a line."""
    pump()
    taken = [h for h in heard if kinds is None or any(h[0].startswith(k) for k in kinds)]
    heard.clear()
    for kind, r, name, description, detail in taken:
        line = f"    event {kind} on [{r}] \"{name}\""
        if kind.endswith("accessible-description") or description:
            line += f" description {description!r}"
        if kind.startswith("object:state-changed"):
            line += f" ({detail})"
        say(line)
    if not taken:
        say("    (no event)")
    return taken


def find(acc, predicate, depth=0):
    """The first part below acc, depth first, for which predicate holds.
    Tables are not entered: their cells are read through the Table
    interface."""
    if predicate(acc):
        return acc
    if depth > 12 or role(acc) == "table":
        return None
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None:
            continue
        found = find(child, predicate, depth + 1)
        if found is not None:
            return found
    return None


def collect(acc, predicate):
    """Every part below acc for which predicate holds, tables not entered."""
    found = []
    find(acc, lambda a: predicate(a) and found.append(a))
    return found


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def walk(acc, depth=0):
    """Prints the tree as a screen reader's review of it would meet it;
    a table as its size and its first cells only."""
    say("  " * depth + describe(acc) + ("" if showing(acc) else " (not showing)"))
    if role(acc) == "table":
        table = acc.queryTable()
        say("  " * (depth + 1) + f"({table.nRows} rows, {table.nColumns} columns, {acc.childCount} children)")
        return
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1)


def expect(what, got, want):
    if got != want:
        failures.append(f"{what}: heard {got!r}, expected {want!r}")
        say(f"    !! {what}: heard {got!r}, expected {want!r}")


def press(key):
    """A key pressed and released as the keyboard would, through the
    registry (XTest on the X server)."""
    pyatspi.Registry.generateKeyboardEvent(KEYS[key], None, pyatspi.KEY_SYM)
    pump(0.4)


def activate(frame, spot):
    """Makes the window the active one. Under Xvfb no window manager does,
    and Qt takes a window's keys (its shortcuts among them) only when it is
    active; Qt activates a window that is clicked, so spot, a part where a
    click does nothing else, is clicked."""
    click(spot)
    if not fresh(frame).getState().contains(pyatspi.STATE_ACTIVE):
        say("    !! the window did not become active; its keys will not work")
        failures.append("window not active")


def click(acc):
    """A click of the first mouse button in the middle of acc."""
    x, y, width, height = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(x + width // 2, y + height // 2, "b1c")
    pump(0.4)


def hear_box(app, frame, spot):
    """The message box open now, read as a screen reader reads an alert as it
    opens (its title, then its text), then closed with Return."""
    box = find(app, lambda a: role(a) in ("alert", "dialog") and showing(a))
    if box is None:
        say("  (no box is open)")
        failures.append("no message box")
        return
    say("  the box: " + describe(box))
    for label in collect(box, lambda a: role(a) == "label"):
        say("    its text: " + describe(label).replace("\n", "\n" + " " * 15))
    press("Return")
    pump(0.3)
    # As a window manager would, the window is active again once its box
    # has gone.
    activate(frame, spot)
    heard.clear()


def find_application(name, seconds=20):
    desktop = pyatspi.Registry.getDesktop(0)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name and app.childCount > 0:
                return app
        pump(0.2)
    return None


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/ui/Kestrin"
    for kind in EVENTS:
        pyatspi.Registry.registerEventListener(on_event, kind)

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
               QT_QPA_PLATFORM="xcb")
    window = subprocess.Popen([binary], env=env)
    try:
        app = find_application(os.path.basename(binary))
        if app is None:
            say("The window never appeared on the accessibility bus.")
            return 2
        pump(1.0)
        heard.clear()
        return hear(app)
    finally:
        window.terminate()
        try:
            window.wait(5)
        except subprocess.TimeoutExpired:
            window.kill()


def cell_of(table_acc, row, column):
    return fresh(table_acc.queryTable().getAccessibleAt(row, column))


def hear(app):
    frame = app.getChildAtIndex(0)
    say(f"Application \"{app.name}\", window {describe(frame)}")
    say()
    say("== The tree in editing mode ==")
    walk(frame)

    tables = collect(frame, lambda a: role(a) == "table")
    registers = next(t for t in tables if t.queryTable().nRows == 2)
    memory = next(t for t in tables if t.queryTable().nRows > 2)
    editor = find(frame, lambda a: role(a) == "text" and a.getState().contains(pyatspi.STATE_EDITABLE))
    # The labels by what their names begin with, the first of each.
    labels = {}
    for label in collect(frame, lambda a: role(a) == "label"):
        labels.setdefault(fresh(label).name.split(":")[0], label)
    buttons = collect(frame, lambda a: role(a) == "push button" and showing(a))

    say()
    say("== What is heard of each part, editing mode ==")
    say("  register AC: " + describe(cell_of(registers, 0, 0)))
    say("  register MQ: " + describe(cell_of(registers, 1, 0)))
    say("  memory $21A: " + describe(cell_of(memory, 26, 2)))
    expect("AC", cell_of(registers, 0, 0).name, "AC: 00 00 00 00 00, 0")
    expect("$21A", cell_of(memory, 26, 2).name, "Word $21A: 00 00 00 00 00, 0")
    # Every cell of the memory grid, each named.
    table = memory.queryTable()
    unnamed = [(r, c) for r in range(table.nRows) for c in range(table.nColumns)
               if not table.getAccessibleAt(r, c).name.startswith("Word $")]
    say(f"  memory cells named \"Word $...\": {table.nRows * table.nColumns - len(unnamed)} of "
        f"{table.nRows * table.nColumns}")
    if unnamed:
        failures.append(f"unnamed memory cells: {unnamed[:5]}")
    for key in ("Current cell", "Last step"):
        say("  label: " + describe(labels[key]))
    for button in buttons:
        say("  button: " + describe(button))
    say("  editor: " + describe(editor))

    say()
    say("== The program put in through the editor's EditableText, cursor at its start ==")
    editor.queryEditableText().setTextContents(SUM)
    editor.queryText().setCaretOffset(0)
    take_heard()
    say("  editor text now: " + repr(editor.queryText().getText(0, -1)))

    say()
    say("== The window activated, as a window manager would on its start ==")
    activate(frame, labels["Current cell"])
    take_heard()
    say("== F8 (Load), the focus in the editor ==")
    press("F8")
    take_heard()
    say("  editor: " + describe(editor))
    say("  label: " + describe(labels["Current cell"]))
    say("  label: " + describe(labels["Last step"]))
    expect("editor after the load", fresh(editor).description, "Line 1, cell 000:L, next instruction")

    say()
    say("== Down, Down: the cursor's line, read as a screen reader reads it, and as the gutter tells it ==")
    for _ in range(2):
        press("Down")
        text = editor.queryText()
        line = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
        say(f"  the line at the caret: {line[0]!r}")
        take_heard()
    say("== Up, Up ==")
    press("Up")
    press("Up")
    take_heard()

    say()
    say("== F10 (Step), twice ==")
    press("F10")
    take_heard()
    press("F10")
    take_heard()
    say()
    say("== What is heard of each part, execution mode ==")
    say("  register AC: " + describe(cell_of(registers, 0, 0)))
    say("  memory $002: " + describe(cell_of(memory, 2, 0)))
    say("  label: " + describe(labels["Current cell"]))
    say("  label: " + describe(labels["Last step"]))
    for button in buttons:
        say("  button: " + describe(button))
    say("  editor: " + describe(editor))
    expect("AC", cell_of(registers, 0, 0).name, "AC: 00 00 00 00 0C, 12")
    expect("$002", cell_of(memory, 2, 0).name, "Word $002: 00 00 00 00 05, 5")
    expect("Current cell", fresh(labels["Current cell"]).name, "Current cell: 001:L")
    expect("Last step", fresh(labels["Last step"]).name, "Last step: ADD M($003) at 000:R, AC 5 + 7 = 12")

    say()
    say("== Tab from the editor to the memory grid, then Down, Down, Right: the cells met ==")
    # (The grids take no focus through Component.grabFocus: Tab, as a user would.)
    FOCUS = ["focus:", "object:state-changed:focused"]
    press("Tab")
    take_heard(FOCUS)
    for key in ("Down", "Down", "Right"):
        say(f"  {key}:")
        press(key)
        take_heard(FOCUS)
    say("== A click on the register MQ ==")
    click(cell_of(registers, 1, 0))
    take_heard(FOCUS)
    say("  Up:")
    press("Up")
    take_heard(FOCUS)

    say()
    say("== In execution mode the editor is read-only: EditableText tries to replace its text ==")
    before = editor.queryText().getText(0, -1)
    result = editor.queryEditableText().setTextContents("HALT\n")
    after = editor.queryText().getText(0, -1)
    say(f"  setTextContents answered {result!r}; the text is {'unchanged' if after == before else 'CHANGED to ' + repr(after)}")
    expect("the read-only editor's text", after, before)
    heard.clear()

    say()
    say("== F9 (Run) to the end: the message box ==")
    press("F9")
    pump(0.6)
    take_heard()
    hear_box(app, frame, labels["Current cell"])

    say()
    say("== F12 (Reload), a faulty text through EditableText, F7 (Check) ==")
    press("F12")
    heard.clear()
    editor.queryEditableText().setTextContents("LOAD M($002)\nFOO\nHALT\n")
    pump()
    heard.clear()
    say("  editor text now: " + repr(editor.queryText().getText(0, -1)))
    press("F7")
    pump(0.6)
    take_heard(["object:property-change:accessible-description", "window:activate"])
    hear_box(app, frame, labels["Current cell"])
    say("  the cursor to line 2, then line 3:")
    text = editor.queryText()
    text.setCaretOffset(len("LOAD M($002)\n"))
    take_heard(["object:property-change:accessible-description"])
    text.setCaretOffset(len("LOAD M($002)\nFOO\n"))
    take_heard(["object:property-change:accessible-description"])

    say()
    say("== Shift+F1: the key list ==")
    # Shift held as a locked modifier (its mask, 1) around F1.
    pyatspi.Registry.generateKeyboardEvent(1, None, pyatspi.KEY_LOCKMODIFIERS)
    pyatspi.Registry.generateKeyboardEvent(KEYS["F1"], None, pyatspi.KEY_SYM)
    pyatspi.Registry.generateKeyboardEvent(1, None, pyatspi.KEY_UNLOCKMODIFIERS)
    pump(0.6)
    take_heard(["window:activate"])
    hear_box(app, frame, labels["Current cell"])

    say()
    if failures:
        say("NOT HEARD AS EXPECTED:")
        for failure in failures:
            say("  " + failure)
        return 1
    say("Everything checked was heard as expected.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
