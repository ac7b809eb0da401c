#!/usr/bin/env python3
"""scripts/check-layers on small trees: what it lets pass and each fault it must find."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers")

LAYERS = '''
set(SAVER_LAYERS
  "programs/tool"
  "backends/desk backends/quiet"
  "app"
  "package pictures"
  "draw")
'''


class CheckLayers(unittest.TestCase):
    def run_check(self, files, layers=LAYERS):
        with tempfile.TemporaryDirectory() as root:
            with open(os.path.join(root, "CMakeLists.txt"), "w") as cmake:
                cmake.write("project(x)\n" + layers)
            for path, text in files.items():
                full = os.path.join(root, "src", path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w") as f:
                    f.write(text)
            done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
            return done.returncode, done.stdout

    # A tree that keeps every rule: each file includes its own folder and the layers below.
    GOOD = {
        "draw/bitmap.h": "#include <vector>\n#include <zlib.h>\n",
        "pictures/reader.h": '#include <string>\n#include "draw/bitmap.h"\n',
        "package/reader.cpp": '#include "package/reader.h"\n#include "draw/bitmap.h"\n',
        "package/reader.h": "#pragma once\n",
        "app/form.cpp": '#include "pictures/reader.h"\n#include "package/reader.h"\n',
        "backends/desk/window.cpp": '#include <X11/Xlib.h>\n#include <unistd.h>\n#include "app/form.cpp"\n',
        "backends/quiet/clock.cpp": '#include "draw/bitmap.h"\n',
        "programs/tool/main.cpp": '#include "backends/desk/window.cpp"\n#include "saver_version.h"\n',
    }

    def with_file(self, path, text):
        files = dict(self.GOOD)
        files[path] = text
        return files

    def test_a_tree_that_keeps_the_layers_passes(self):
        status, out = self.run_check(self.GOOD)
        self.assertEqual(status, 0, out)
        self.assertIn("follow the layers", out)

    def test_an_include_from_a_layer_above_fails(self):
        status, out = self.run_check(self.with_file("draw/kernel.cpp", '#include "app/form.cpp"\n'))
        self.assertEqual(status, 1)
        self.assertIn("src/draw/kernel.cpp:1: draw includes app/form.cpp from app, a layer above it", out)

    def test_an_include_from_beside_in_the_same_layer_fails(self):
        status, out = self.run_check(self.with_file("pictures/icon.cpp", '#include <string>\n#include "package/reader.h"\n'))
        self.assertEqual(status, 1)
        self.assertIn("src/pictures/icon.cpp:2: pictures includes package/reader.h from package, beside it", out)

    def test_back_ends_of_one_layer_do_not_include_each_other(self):
        status, out = self.run_check(self.with_file("backends/quiet/fonts.cpp", '#include "backends/desk/window.cpp"\n'))
        self.assertEqual(status, 1)
        self.assertIn("backends/quiet includes backends/desk/window.cpp from backends/desk, beside it", out)

    def test_the_core_never_includes_a_platform_header(self):
        for header in ["windows.h", "SDL.h", "gtk/gtk.h", "unistd.h", "sys/stat.h", "X11/Xlib.h"]:
            with self.subTest(header=header):
                status, out = self.run_check(self.with_file("package/io.cpp", f"#include <{header}>\n"))
                self.assertEqual(status, 1)
                self.assertIn(f"src/package/io.cpp:1: the portable core includes <{header}>", out)

    def test_the_core_never_asks_which_system_it_is_built_for(self):
        for test in ["#ifdef _WIN32", "#if defined(__linux__)", "#ifndef _WIN32", "#elif __APPLE__"]:
            with self.subTest(test=test):
                status, out = self.run_check(self.with_file("app/form.cpp", f"#if 0\n{test}\n#endif\n#endif\n"))
                self.assertEqual(status, 1)
                self.assertIn("src/app/form.cpp:2: the portable core asks for the system", out)

    def test_a_back_end_may_ask_which_system_it_is_built_for(self):
        status, out = self.run_check(self.with_file("backends/desk/window.cpp", "#ifdef _WIN32\n#endif\n"))
        self.assertEqual(status, 0, out)

    def test_a_folder_outside_every_layer_fails(self):
        status, out = self.run_check(self.with_file("sound/music.cpp", '#include "draw/bitmap.h"\n'))
        self.assertEqual(status, 1)
        self.assertIn("src/sound/music.cpp: its folder is in no layer", out)

    def test_the_layers_must_be_stated(self):
        status, out = self.run_check(self.GOOD, layers="")
        self.assertNotEqual(status, 0)


if __name__ == "__main__":
    unittest.main()
