#!/usr/bin/env python3
"""qvrc --json over a folder of a few thousand files, as a program reads it.

    json_lines_test.py FIXTURES_FOLDER WORK_FOLDER [WRAPPER...] QVRC

QVRC is the scanner, after a WRAPPER such as wine when it is the Windows
program. The corpus is the build's real fixtures copied into many folders
(the large ones into the first only), an archive made by `ar` with more
members than a printed line holds, a disk partitioned by `sgdisk` with more
partitions than the printed lines list, an empty file, names that fall
between a folder's name and its paths and, on POSIX, the links, pipes and
names that a walk must survive. Every line must be strict JSON in UTF-8,
the objects must follow schema 2, the paths must be every file once in
byte order, and the output must not depend on the number of threads; paths
handed over one at a time on standard input get each its object before the
next is sent.
"""
import json
import os
import re
import select
import shutil
import stat
import subprocess
import sys
import tempfile

COPIES = 24           # folders of fixtures: with their small ones, a few thousand files
SMALL = 1 << 20       # the larger disk images and programs are copied once
MEMBERS = 80          # more member names than a printed line, or its list, holds
PARTITIONS = 8        # more than the printed lines list
WAIT_SECONDS = 600    # a walk that hangs (on a pipe, in a loop) fails, not blocks
ANSWER_SECONDS = 60   # for the object of a path handed over alone, Wine's start-up included
KINDS = {"format", "built with", "packer", "protector", "packed", "installer", "archive",
         "product", "signature", "debug file", "build id", "uuid", "hardening", "linked",
         "sections", "overlay", "members", "boxes", "custom sections", "font version",
         "first font", "creator", "backing file", "generator", "database format", "names",
         "rule after the last transition", "block map", "lumps", "title", "author", "source",
         "header", "arguments", "key", "first certificate", "content", "encrypted safe", "written by",
         "system", "hardware", "translator", "first module", "detail", "holds", "entropy",
         "section entropy", "problem"}
FILE_KEYS = {"schema", "path", "size", "findings", "entropy", "holds", "holds_search"}
HELD_KEYS = {"offset", "size", "format", "detail", "also"}
SEARCH_KEYS = {"own", "searched", "complete", "timed_out", "too_many_marks"}
ERROR_KEYS = {"schema", "path", "error"}


SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "docs",
                      "json.md")


def check_schema_doc():
    """The schema in docs/json.md names exactly the kinds this test accepts."""
    with open(SCHEMA, encoding="utf-8") as schema:
        text = schema.read()
    paragraph = re.search(r"The kinds are the labels of the printed lines.*?\n\n", text, re.S)
    if not paragraph:
        fail("docs/json.md does not list the kinds")
    listed = set(re.findall(r"`([a-z ]+)`", paragraph.group(0).split(":", 1)[1]))
    if listed != KINDS:
        fail("docs/json.md lists the kinds %r, the test knows %r" % (sorted(listed), sorted(KINDS)))


def fail(message):
    print("json_lines_test: " + message, file=sys.stderr)
    sys.exit(1)


def make_corpus(fixtures, corpus, posix):
    """Lays out the corpus; returns the names of the archive's members."""
    # Each family's files (fixtures/FAMILY/...), by their names: unique
    # across the families.
    sources = sorted(os.path.join(folder, name) for folder, _, files in os.walk(fixtures)
                     for name in files)
    for copy in range(COPIES):
        folder = os.path.join(corpus, "copy%02d" % copy)
        os.makedirs(folder)
        for source in sources:
            if copy == 0 or os.path.getsize(source) <= SMALL:
                shutil.copyfile(source, os.path.join(folder, os.path.basename(source)))
    members = os.path.join(corpus, "members")
    os.makedirs(members)
    member_names = ["member-%02d.txt" % i for i in range(MEMBERS)]
    for name in member_names:
        with open(os.path.join(members, name), "w") as out:
            out.write(name + "\n")
    subprocess.run(["ar", "rc", "many.a"] + member_names, cwd=members, check=True)
    for name in member_names:
        os.remove(os.path.join(members, name))
    disk = os.path.join(corpus, "disks", "partitions.img")
    os.makedirs(os.path.dirname(disk))
    with open(disk, "wb") as image:
        image.truncate(8 << 20)
    new = ["-n%d:0:+512K" % i for i in range(1, PARTITIONS + 1)]
    subprocess.run(["sgdisk", "-o"] + new + [disk], check=True, stdout=subprocess.DEVNULL)
    open(os.path.join(corpus, "empty.bin"), "wb").close()
    # Names that fall between a folder's name and its paths ("a.b" between
    # "a" and "a/f"), and one after them on Linux but before them on Windows,
    # whose separator is "\\": the walk orders each folder as the whole
    # tree's paths are ordered.
    order = os.path.join(corpus, "order")
    for name in ["a/f", "a.b", "a-c", "a.d/g", "a0", "a.d.e/h"]:
        os.makedirs(os.path.dirname(os.path.join(order, name)), exist_ok=True)
        shutil.copyfile(sources[0], os.path.join(order, name))
    if posix:
        special = os.path.join(corpus, "special")
        os.makedirs(special)
        shutil.copyfile(sources[0], os.path.join(special, "plain"))
        os.symlink("plain", os.path.join(special, "link-to-file"))
        os.symlink("..", os.path.join(special, "loop"))       # a folder link: not followed
        os.mkfifo(os.path.join(special, "pipe"))               # left out: it would block
        odd = os.path.join(os.fsencode(special), b'bad\xff name "quoted"\\\n.bin')
        shutil.copyfile(sources[0], odd)
    return member_names


def expected_paths(corpus, windows):
    """Every file, in byte order of its path with the system's separator."""
    found = []
    for folder, _, files in os.walk(os.fsencode(corpus)):
        for name in files:
            path = os.path.join(folder, name)
            mode = os.stat(path).st_mode if os.path.exists(path) else 0
            if stat.S_ISREG(mode):
                found.append(path)
    top = os.fsencode(corpus)
    return sorted(found, key=lambda p: top + p[len(top):].replace(b"/", b"\\") if windows else p)


def run(command, given=b""):
    # Output through files, not pipes: a Wine helper that the program starts
    # keeps what it inherited open, and a pipe would not end before it does.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run(command, input=given, stdout=out, stderr=err, timeout=WAIT_SECONDS)
        err.seek(0)
        sys.stderr.buffer.write(err.read())
        out.seek(0)
        return done.returncode, out.read()


def check_one_at_a_time(program, paths):
    """A program that hands over one path and waits for its object before
    it sends the next (a co-process) gets each at once, on every number of
    threads."""
    for jobs in ([], ["--jobs=1"]):
        child = subprocess.Popen(program + ["--json"] + jobs + ["-"], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE)
        try:
            for path in paths:
                child.stdin.write(path + b"\n")
                child.stdin.flush()
                line = b""
                while not line.endswith(b"\n"):
                    if not select.select([child.stdout], [], [], ANSWER_SECONDS)[0]:
                        fail("no object for %r while the input stays open %s" % (path, jobs))
                    piece = os.read(child.stdout.fileno(), 1 << 16)
                    if not piece:
                        fail("the output ended before the object for %r" % path)
                    line += piece
                if json.loads(line)["path"].encode("utf-8") != path or line.count(b"\n") != 1:
                    fail("%r, one at a time, gave %r" % (path, line))
            child.stdin.close()
            child.wait(WAIT_SECONDS)
        finally:
            child.kill()
            child.wait()


def path_bytes(obj, windows):
    if "path_hex" in obj:
        raw = bytes.fromhex(obj["path_hex"])
        return raw.decode("utf-16-le", "surrogatepass").encode("utf-8", "surrogateescape") \
            if windows else raw
    return obj["path"].encode("utf-8")


def check_object(obj, line):
    if obj.get("schema") != 2:
        fail("no schema 2 in " + line)
    keys = set(obj) - {"path_hex"}
    if "error" in obj:
        if keys != ERROR_KEYS or not isinstance(obj["error"], str):
            fail("bad error object " + line)
        return
    if not keys <= FILE_KEYS or "findings" not in obj or not isinstance(obj["size"], int):
        fail("bad file object " + line)
    for finding in obj["findings"]:
        if set(finding) != {"kind", "value"} or finding["kind"] not in KINDS:
            fail("bad finding %r in %s" % (finding, line))
        if "no hash functions" in finding["value"]:
            fail("signatures go unchecked: " + line)
    if not obj["findings"] or obj["findings"][0]["kind"] != "format":
        fail("no format first in " + line)
    entropy = obj.get("entropy")
    if entropy is not None:
        if entropy["verdict"] not in ("not packed", "compressed", "packed or encrypted"):
            fail("bad verdict in " + line)
        if not 0 <= entropy["bits_per_byte"] <= 8 or entropy["counted"] > obj["size"]:
            fail("impossible entropy in " + line)
        # The verdict is the printed one: "compressed, as gzip data is" is
        # "compressed" with what it is compressed as, and only then.
        verdict = entropy["verdict"]
        if "compressed_as" in entropy:
            verdict += ", as %s is" % entropy["compressed_as"]
        printed = [f["value"] for f in obj["findings"] if f["kind"] == "entropy"]
        if len(printed) != 1 or not printed[0].endswith(", " + verdict):
            fail("the verdict %r is not the printed one, %r, in %s" % (verdict, printed, line))
    check_holds(obj, line)


def check_holds(obj, line):
    """Every object found inside lies inside the file, after its first byte."""
    if obj["size"] == 0:
        if "holds" in obj or "holds_search" in obj:
            fail("an empty file holds nothing: " + line)
        return
    if set(obj["holds_search"]) != SEARCH_KEYS or obj["holds_search"]["own"] > obj["size"]:
        fail("bad holds_search in " + line)
    for held in obj["holds"]:
        if set(held) != HELD_KEYS or not 0 < held["offset"] < obj["size"]:
            fail("bad object held %r in %s" % (held, line))
        if held["size"] is not None and held["offset"] + held["size"] > obj["size"]:
            fail("object held past the end %r in %s" % (held, line))


# Kinds whose printed label is not their name: the SQLite line's label is
# "format", which names the first line.
LABELS = {"database format": "format"}


def labelled(finding):
    kind, value = finding["kind"], finding["value"]
    return value if kind in ("format", "detail") else LABELS.get(kind, kind) + ": " + value


def matches(printed, whole):
    """A printed line is its finding, or the finding with parts cut out and
    "..." in their place (the end of a long line, the names of a list or of
    a signer, the start of a long path), or a list of the finding's first
    items and how many more (the objects a file holds)."""
    more = re.match(r"^(.+), and \d+ more(.*)$", printed)
    if more and whole.startswith(more.group(1) + ", ") and whole.endswith(more.group(2)):
        return True
    pieces = printed.split("...")
    if len(pieces) == 1:
        return printed == whole
    if not whole.startswith(pieces[0]) or not whole.endswith(pieces[-1]):
        return False
    at = len(pieces[0])
    for piece in pieces[1:-1]:
        at = whole.find(piece, at)
        if at < 0:
            return False
        at += len(piece)
    return at <= len(whole) - len(pieces[-1])


def check_printed_lines(program, folder, by_path):
    """The ten printed lines of each file are its first findings, cut."""
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        obj = by_path[os.fsencode(path)]
        if "error" in obj:
            continue
        _, out = run(program + [path, "-showentropy:yes", "-showerrors:yes"])
        whole = [labelled(f) for f in obj["findings"]]
        at = 0
        for line in out.decode("utf-8", "replace").splitlines():
            if line.startswith("problem: ") and line.endswith(" more problems"):
                continue
            if line.startswith("... and "):  # "... and 3 more partitions"
                continue
            while at < len(whole) and not matches(line, whole[at]):
                at += 1
            if at == len(whole):
                fail("%s: printed %r is no finding, in order, of %r" % (path, line, whole))
            at += 1


def parse(output):
    try:
        text = output.decode("utf-8", "strict")
    except UnicodeDecodeError as error:
        fail("output is not UTF-8: %s" % error)
    if not text.endswith("\n"):
        fail("the last line does not end")
    objects = []
    for line in text[:-1].split("\n"):
        try:
            obj = json.loads(line, parse_constant=lambda c: fail("not JSON: " + c))
        except json.JSONDecodeError as error:
            fail("not JSON (%s): %s" % (error, line))
        check_object(obj, line)
        objects.append(obj)
    return objects


def main():
    fixtures, work, program = sys.argv[1], sys.argv[2], sys.argv[3:]
    check_schema_doc()
    windows = program[-1].lower().endswith(".exe")
    posix = not windows
    shutil.rmtree(work, ignore_errors=True)
    corpus = os.path.join(work, "corpus")
    os.makedirs(corpus)
    member_names = make_corpus(fixtures, corpus, posix)
    expected = expected_paths(corpus, windows)
    if len(expected) < 2000:  # "a few thousand"
        fail("only %d files in the corpus" % len(expected))

    missing = os.path.join(work, "missing.bin")
    code, output = run(program + ["--json", missing, corpus])
    objects = parse(output)
    if code != 1:
        fail("exit code %d with error objects" % code)
    if objects[0].get("error") != "cannot open (no such file)":
        fail("the missing file first, as an error: %r" % objects[0])
    got = [path_bytes(o, windows) for o in objects[1:]]
    if windows:
        got = [p.replace(b"\\", b"/") for p in got]
    shown = [o["path"].encode("utf-8") for o in objects[1:]]
    if shown != sorted(shown):
        fail("paths are not in byte order")
    if got != expected:
        extra = sorted(set(got) - set(expected))[:5]
        lost = sorted(set(expected) - set(got))[:5]
        fail("paths differ: %d given, %d files; extra %r, missing %r"
             % (len(got), len(expected), extra, lost))

    by_path = dict(zip(got, objects[1:]))
    empty = by_path[os.path.join(os.fsencode(corpus), b"empty.bin")]
    if empty.get("findings") != [{"kind": "format", "value": "empty file"}] or "entropy" in empty:
        fail("the empty file: %r" % empty)
    archive = by_path[os.path.join(os.fsencode(corpus), b"members", b"many.a")]
    listed = [f["value"] for f in archive["findings"] if f["kind"] == "members"]
    if not any(all(name in value for name in member_names) for value in listed):
        fail("the archive's members are not all listed: %r" % listed)
    if not any(len(value) > 120 for value in listed):
        fail("no value longer than a printed line: %r" % listed)
    disk = by_path[os.path.join(os.fsencode(corpus), b"disks", b"partitions.img")]
    partitions = [f for f in disk["findings"] if f["value"].startswith("partition ")]
    if len(partitions) != PARTITIONS:
        fail("%d of %d partitions listed: %r" % (len(partitions), PARTITIONS, disk))
    if posix:
        check_printed_lines(program, os.path.join(corpus, "copy00"), by_path)
        odd = [p for p in got if b"\xff" in p]
        if len(odd) != 1 or "path_hex" not in by_path[odd[0]]:
            fail("the name that is not UTF-8 keeps no bytes: %r" % odd)
        if "\ufffd" not in by_path[odd[0]]["path"]:
            fail("the name that is not UTF-8 shows no U+FFFD")

    code_one, output_one = run(program + ["--json", "--jobs=1", missing, corpus])
    if output_one != output or code_one != code:
        fail("one thread gives other output than every core")

    # One line per file in, one JSON line out, in the order given; an empty
    # line too gives its line.
    lines = output[:-1].split(b"\n")
    picked = [i for i in range(len(lines) - 1, 0, -97) if b"path_hex" not in lines[i]]
    given = b"".join(json.loads(lines[i])["path"].encode("utf-8") + b"\r\n" for i in picked)
    code_in, output_in = run(program + ["--json", "-"], given + b"\n")
    empty_line = b'{"schema":2,"path":"","error":"cannot open (an empty line names no file)"}\n'
    if output_in != b"".join(lines[i] + b"\n" for i in picked) + empty_line:
        fail("paths from standard input give other lines:\n" + output_in.decode()[:2000])
    check_one_at_a_time(program, [json.loads(lines[i])["path"].encode("utf-8") for i in picked[:3]])
    print("%d JSON lines, %d files, identical on one thread and on every core"
          % (len(objects), len(expected)))
    shutil.rmtree(work)  # kept only when a check fails


if __name__ == "__main__":
    main()
