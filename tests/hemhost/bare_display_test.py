#!/usr/bin/env python3
"""The windowed host on an X display with no window manager, as the screen
shows it: the real scanner's lines in the Result window, read back from the
X server's own picture of the whole screen.

    bare_display_test.py BIN_FOLDER      (under scripts/virtual-display.sh)

The screen is read with XGetImage on the root window through libX11. Not
with `xwd -root`: where windows share no visual with the root it pieces the
picture together window by window, and shows a window that lies wholly
inside another as black although the screen shows it drawn.
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

WAIT_LIMIT_S = 30  # for the window to come and to be drawn
DARK = 128  # a channel below this is ink, not the list's white
EDGE = 3  # pixels of the list's sunken edge, left out of the text search


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_uint8)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


def screen_area(x, y, width, height):
    """Rows of (r, g, b) that the X screen shows in the area."""
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XGetImage.restype = ctypes.POINTER(XImage)
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                               ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        fail("no X display at " + os.environ.get("DISPLAY", "(unset)"))
    z_pixmap, all_planes = 2, 0xFFFFFFFF
    image = xlib.XGetImage(display, xlib.XDefaultRootWindow(display), x, y, width, height,
                           all_planes, z_pixmap)
    if not image or image.contents.bits_per_pixel != 32:
        fail("the X server gave no 32-bit picture of the screen")
    picture = image.contents
    rows = []
    for row in range(height):
        line = ctypes.string_at(ctypes.addressof(picture.data.contents) +
                                row * picture.bytes_per_line, width * 4)
        rows.append([(line[i + 2], line[i + 1], line[i]) for i in range(0, width * 4, 4)])
    xlib.XCloseDisplay(display)
    return rows


def window_geometry(title):
    """(x, y, width, height) of the shown X window of that title, or None."""
    info = subprocess.run(["xwininfo", "-name", title], capture_output=True, text=True)
    if info.returncode != 0 or "IsViewable" not in info.stdout:
        return None
    fields = {}
    for line in info.stdout.splitlines():
        key, _, value = line.strip().partition(":")
        fields[key] = value.strip()
    return tuple(int(fields[key]) for key in
                 ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def text_bands(rows):
    """Runs of rows with ink inside the list's edge: one a line of text."""
    bands, inked_before = 0, False
    for row in rows[EDGE:-EDGE]:
        inked = any(min(pixel) < DARK for pixel in row[EDGE:-EDGE])
        bands += inked and not inked_before
        inked_before = inked
    return bands


def uniform(rows):
    return all(pixel == rows[0][0] for row in rows for pixel in row)


def lay_out(bin_folder, folder):
    module = os.path.join(folder, "QVR_Hem.hem")
    shutil.copy(os.path.join(bin_folder, "QVR_Hem.hem"), module)
    os.mkdir(os.path.join(folder, "qvr"))
    shutil.copy(os.path.join(bin_folder, "qvrc.exe"), os.path.join(folder, "qvr", "qvrc.exe"))
    return module


def result_lines(bin_folder, module):
    """The Result lines as the console host prints them."""
    # Output through a file, not a pipe: the scanner's console may start
    # Wine's desktop, which keeps the host's output open as long as it runs.
    with tempfile.TemporaryFile(mode="w+") as out, tempfile.TemporaryFile(mode="w+") as err:
        subprocess.run(["wine", os.path.join(bin_folder, "hemhost.exe"),
                        windows_path(module), windows_path(module)],
                       stdout=out, stderr=err, stdin=subprocess.DEVNULL)
        out.seek(0)
        err.seek(0)
        shown, said = out.read(), err.read()
    lines = shown.replace("\r", "").split("\n")
    if "Result" not in lines:
        fail("the console host showed no Result: " + shown + said)
    return [line for line in lines[lines.index("Result") + 1:] if line.startswith("  ")]


def wait_for(check):
    deadline = time.monotonic() + WAIT_LIMIT_S
    while time.monotonic() < deadline:
        answer = check()
        if answer:
            return answer
        time.sleep(0.1)
    return None


def check_screen(lines):
    geometry = wait_for(lambda: window_geometry("Result"))
    if not geometry:
        fail("no Result window on the X display")
    # The host may still be drawing when the first picture is taken: wait
    # until the screen shows every line, and judge the last picture if not.
    seen = {"bands": 0, "drawn": False}

    def all_drawn():
        rows = screen_area(*geometry)
        flat = uniform(rows)
        seen["drawn"] = seen["drawn"] or not flat
        seen["bands"] = 0 if flat else text_bands(rows)
        return seen["bands"] >= len(lines)

    wait_for(all_drawn)
    if not seen["drawn"]:
        fail("the screen shows the Result window at %s as one colour" % (geometry,))
    print("Result window at %s: %d lines of text on the screen, %d lines in the list"
          % (geometry, seen["bands"], len(lines)))
    if seen["bands"] < len(lines):
        fail("the screen shows %d lines of text where the list has %d"
             % (seen["bands"], len(lines)))


def main():
    bin_folder = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="qvr-bare-") as folder:
        module = lay_out(bin_folder, folder)
        lines = result_lines(bin_folder, module)
        host = subprocess.Popen(["wine", os.path.join(bin_folder, "bare_desktop.exe"),
                                 windows_path(os.path.join(bin_folder, "hemhost.exe")),
                                 windows_path(module), windows_path(module)],
                                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            check_screen(lines)
        finally:
            host.stdin.close()  # closes the host's windows
            try:
                code = host.wait(timeout=WAIT_LIMIT_S)
            except subprocess.TimeoutExpired:
                host.kill()
                code = host.wait()
        if code != 0:
            fail("the host ended with %d" % code)
    print("passed")


if __name__ == "__main__":
    main()
