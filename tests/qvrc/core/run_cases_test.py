#!/usr/bin/env python3
"""The run of both programs, the Linux one and the Windows one under Wine,
as people and tools meet it: bad use on standard error, an empty file, many
FILEs, input lines that name no file, what a folder holds that is no file,
files of no stated size, devices, and each program's own help.

    run_cases_test.py WORK_FOLDER LINUX_QVRC WINDOWS_QVRC_EXE
"""
import json
import os
import shutil
import socket
import subprocess
import sys

WAIT_SECONDS = 60  # bounds a hang on a pipe; no case takes a second
failures = []


def fail(program, case, message):
    failures.append("%s: %s: %s" % (program.name, case, message))


class Program:
    def __init__(self, name, command, windows):
        self.name, self.command, self.windows = name, command, windows

    def path(self, path):
        """A path of this machine as the program takes it."""
        return "Z:" + path.replace("/", "\\") if self.windows else path

    def lines(self, text):
        return text.replace(b"\r\n", b"\n").decode("utf-8", "replace")

    def run(self, arguments, given=b""):
        done = subprocess.run(self.command + arguments, input=given, capture_output=True,
                              timeout=WAIT_SECONDS)
        return done.returncode, self.lines(done.stdout), self.lines(done.stderr)


def check(program, case, got, want):
    if got != want:
        fail(program, case, "got %r, want %r" % (got, want))


def bad_use(program):
    usage = ("usage: qvrc FILE... [-showerrors:yes|no] [-showentropy:yes|no]\n"
             "       qvrc --json [--jobs=N] FILE|FOLDER|-...\n"
             "       qvrc --help | -h | " + ("/? | " if program.windows else "") + "--version\n")
    for arguments, reason in [(["--bogus"], "unknown option --bogus"),
                              (["--json", "--bogus"], "unknown option --bogus"),
                              ([], "no FILE given"), (["--json"], "no FILE given")]:
        got = program.run(arguments)
        check(program, " ".join(arguments) or "no arguments", got,
              (2, "", "qvrc: %s\n%s" % (reason, usage)))


def files(program, work):
    empty, text = os.path.join(work, "empty"), os.path.join(work, "text")
    missing = os.path.join(work, "missing")
    shown = [program.path(p) for p in (empty, text, missing)]
    check(program, "an empty file", program.run([shown[0], "-showentropy:yes"]),
          (0, "empty file\n", ""))
    code, out, _ = program.run(["--json", shown[0]])
    check(program, "an empty file, JSON", (code, json.loads(out)),
          (0, {"schema": 2, "path": shown[0], "size": 0,
               "findings": [{"kind": "format", "value": "empty file"}]}))
    check(program, "a missing file", program.run([shown[2]]),
          (1, "error: cannot open (no such file): %s\n" % shown[2], ""))
    want = "%s:\nASCII text\n\n%s:\nempty file\n" % (shown[1], shown[0])
    check(program, "two files", program.run(shown[1::-1]), (0, want, ""))
    want += "\n%s:\nerror: cannot open (no such file): %s\n" % (shown[2], shown[2])
    check(program, "three, one missing", program.run([shown[1], shown[0], shown[2]]),
          (1, want, ""))


def input_lines(program, work):
    text = program.path(os.path.join(work, "text")).encode()
    given = text + b"\n\n" + text + b"\0tail\r\n" + text + b"\n"
    code, out, _ = program.run(["--json", "-"], given)
    objects = [json.loads(line) for line in out.splitlines()]
    got = [o.get("error", o.get("size")) for o in objects]
    check(program, "input lines", (code, got),
          (1, [11, "cannot open (an empty line names no file)",
               "cannot open (a NUL byte in the path)", 11]))
    if len(objects) == 4 and objects[2]["path"] != text.decode() + "\0tail":
        fail(program, "input lines", "the NUL line's path is %r" % objects[2]["path"])


def special_files(program, special, disk):
    """What a folder holds that is no file is left out; named, it is an error in words."""
    code, out, _ = program.run(["--json", program.path(special)])
    names = sorted(os.path.basename(json.loads(line)["path"].replace("\\", "/"))
                   for line in out.splitlines())
    # Wine lists no link to nothing in a folder: it cannot be seen there.
    want = ["cpuinfo", "plain"] + ([] if program.windows else ["dangling"])
    check(program, "a folder's special files", sorted(names), sorted(want))
    words = {"fifo": "a pipe or FIFO, not a file", "null": "a device, not a file",
             "socket": "a socket or a missing device, not a file" if program.windows
             else "a socket, not a file", "dangling": "a link to nothing"}
    for name, reason in sorted(words.items()):
        path = program.path(os.path.join(special, name))
        check(program, name, program.run([path]),
              (1, "error: cannot open (%s): %s\n" % (reason, path), ""))
    code, out, _ = program.run([program.path(os.path.join(special, "cpuinfo"))])
    check(program, "a file of no stated size", (code, out.split("\n")[0]), (0, "ASCII text"))
    if disk:
        code, out, _ = program.run([program.path(disk)])
        if code == 0 and out.startswith("empty file") or "error " in out:
            fail(program, "a block device", "%d %r" % (code, out))


def help_text(program):
    code, out, _ = program.run(["--help"])
    if program.windows:
        if "qvrc.rules beside qvrc.exe" not in out or "/?" not in out:
            fail(program, "help", "no /? or qvrc.exe in:\n" + out)
        return
    if "/?" in out or "qvrc.exe" in out or "qvrc.rules beside qvrc " not in out:
        fail(program, "help", "Windows' ways in:\n" + out)
    check(program, "/? is a path", program.run(["/?"])[:2],
          (1, "error: cannot open (no such file): /?\n"))


def lay_out(work):
    shutil.rmtree(work, ignore_errors=True)
    special = os.path.join(work, "special")
    os.makedirs(special)
    open(os.path.join(work, "empty"), "wb").close()
    with open(os.path.join(work, "text"), "w") as out:
        out.write("plain text\n")
    shutil.copyfile(os.path.join(work, "text"), os.path.join(special, "plain"))
    os.mkfifo(os.path.join(special, "fifo"))
    socket.socket(socket.AF_UNIX).bind(os.path.join(special, "socket"))
    os.symlink("/dev/null", os.path.join(special, "null"))
    os.symlink("nothing-here", os.path.join(special, "dangling"))
    os.symlink("/proc/cpuinfo", os.path.join(special, "cpuinfo"))  # a size of 0, and text
    disk = os.path.join(work, "disk")  # a loop device's node, outside the walked folder
    try:
        os.mknod(disk, 0o600 | 0o060000, os.makedev(7, 7))
    except OSError:
        disk = None  # not allowed here: passed by
    return special, disk


def main():
    work, linux, windows = sys.argv[1], sys.argv[2], sys.argv[3]
    special, disk = lay_out(work)
    for program in (Program("linux", [linux], False), Program("windows", ["wine", windows], True)):
        bad_use(program)
        files(program, work)
        input_lines(program, work)
        special_files(program, special, disk)
        help_text(program)
    if disk is None:
        print("passed by: a block device (no device node can be made here)")
    for failure in failures:
        print("FAILED: " + failure)
    if not failures:
        shutil.rmtree(work)
        print("both programs: bad use, files, input lines, special files and help hold")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
