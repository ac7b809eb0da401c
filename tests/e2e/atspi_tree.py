#!/usr/bin/python3
# Prints the accessibility tree of the window titled argv[1], one "role|name" line per node, once
# the window has appeared (within about ten seconds); exits 1 when it never does.
import sys
import time

import pyatspi


def walk(node, out):
    try:
        out.append((node.getRoleName(), node.name or ""))
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), out)
    except Exception:
        pass


title = sys.argv[1]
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
                walk(window, nodes)
                for role, name in nodes:
                    print(role + "|" + name)
                sys.exit(0)
    time.sleep(0.2)
sys.exit(1)
