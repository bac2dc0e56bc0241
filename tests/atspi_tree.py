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
        # The role by its constant, "push button" for ROLE_PUSH_BUTTON: the readable
        # names change between releases (at-spi2-core 2.56 reads it as "button").
        role = str(pyatspi.Role(int(control.getRole())))[len("ROLE_"):].lower().replace("_", " ")
        print("|".join([role, control.name, control.description,
                        "focused" if focused else ""]))
