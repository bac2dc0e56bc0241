#!/usr/bin/python3
"""Asks a window what a window manager asks, on the X display of DISPLAY.

  x11probe.py ping WINDOW LIMIT_MS   the ms until the window answers _NET_WM_PING, or
                                     "none" after LIMIT_MS
  x11probe.py cover WINDOW MS        maps a window of pure red over it for MS ms, then
                                     takes it away again
  x11probe.py close WINDOW           asks it to close, as a window manager's close button
"""
import select
import sys
import time

from Xlib import X, display, protocol

screen = display.Display()
root = screen.screen().root
window = screen.create_resource_object("window", int(sys.argv[2], 0))
protocols = screen.intern_atom("WM_PROTOCOLS")


def ask(name, *data):
    atom = screen.intern_atom(name)
    event = protocol.event.ClientMessage(
        window=window, client_type=protocols,
        data=(32, [atom, X.CurrentTime, *data, 0, 0, 0][:5]))
    window.send_event(event, event_mask=X.NoEventMask)
    screen.flush()
    return atom


if sys.argv[1] == "ping":
    # The answer comes back to the root window, for whoever listens there.
    root.change_attributes(event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
    screen.sync()
    started = time.monotonic()
    ping = ask("_NET_WM_PING", window.id)
    limit = started + int(sys.argv[3]) / 1000
    while time.monotonic() < limit:
        while screen.pending_events():
            event = screen.next_event()
            if (event.type == X.ClientMessage and event.data[1][0] == ping and
                    event.data[1][2] == window.id):
                print(round((time.monotonic() - started) * 1000))
                sys.exit(0)
        select.select([screen], [], [], max(0, limit - time.monotonic()))
    print("none")
elif sys.argv[1] == "cover":
    place = window.get_geometry()
    origin = window.translate_coords(root, 0, 0)
    colormap = screen.screen().default_colormap
    red = colormap.alloc_color(0xffff, 0, 0).pixel
    cover = root.create_window(-origin.x, -origin.y, place.width, place.height, 0,
                               screen.screen().root_depth, background_pixel=red,
                               override_redirect=True)
    cover.map()
    screen.sync()
    time.sleep(int(sys.argv[3]) / 1000)
    cover.unmap()
    cover.destroy()
    screen.sync()
elif sys.argv[1] == "close":
    ask("WM_DELETE_WINDOW")
    screen.sync()
