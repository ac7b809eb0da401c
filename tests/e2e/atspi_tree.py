#!/usr/bin/python3
# Prints the accessibility tree of the window titled argv[1], one "role|name" line per node, once
# the window has appeared (within about ten seconds); exits 1 when it never does. With --places
# each line goes on with "|x y width height|states": the node's place on the screen and which of
# the states checked, enabled and showing it has.
import sys
import time

import pyatspi

STATES = (("checked", pyatspi.STATE_CHECKED), ("enabled", pyatspi.STATE_ENABLED),
          ("showing", pyatspi.STATE_SHOWING))


def describe(node, places):
    line = node.getRoleName() + "|" + (node.name or "")
    if not places:
        return line
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        place = "%d %d %d %d" % (box.x, box.y, box.width, box.height)
    except Exception:
        place = "0 0 0 0"
    state = node.getState()
    return line + "|" + place + "|" + ",".join(name for name, s in STATES if state.contains(s))


def walk(node, places, out):
    try:
        out.append(describe(node, places))
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), places, out)
    except Exception:
        pass


args = [a for a in sys.argv[1:] if a != "--places"]
places = "--places" in sys.argv[1:]
title = args[0]
for _ in range(50):
    desktop = pyatspi.Registry.getDesktop(0)
    for a in range(desktop.childCount):
        app = desktop.getChildAtIndex(a)
        if app is None:
            continue
        for w in range(app.childCount):
            window = app.getChildAtIndex(w)
            if window is not None and window.name == title:
                nodes = []
                walk(window, places, nodes)
                for line in nodes:
                    print(line)
                sys.exit(0)
    time.sleep(0.2)
sys.exit(1)
