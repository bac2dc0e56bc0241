#!/usr/bin/python3
# Prints the controls of the window of process PID as a screen reader reads them over
# the accessibility bus: "role|name|description|focused", one a line, in tree order.
import sys

import pyatspi


def controls(node):
    for child in node:
        if child is None:
            continue
        if child.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_FILLER, pyatspi.ROLE_PANEL,
                               pyatspi.ROLE_SCROLL_PANE, pyatspi.ROLE_WINDOW):
            yield from controls(child)
        else:
            yield child


pid = int(sys.argv[1])
for app in pyatspi.Registry.getDesktop(0):
    if app is None or app.get_process_id() != pid:
        continue
    for control in controls(app):
        focused = control.getState().contains(pyatspi.STATE_FOCUSED)
        print("|".join([control.getRoleName(), control.name, control.description,
                        "focused" if focused else ""]))
