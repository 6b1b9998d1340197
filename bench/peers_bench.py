#!/usr/bin/env python3
"""The native scanner against file(1), interleaved in one run.

    peers_bench.py startup QVRC [ROUNDS]            qvrc --version against file --version
    peers_bench.py process QVRC FIXTURES [ROUNDS]   a process a file, 80 files a family
    peers_bench.py batch QVRC FIXTURES [ROUNDS]     1,000 files a family in one process
    peers_bench.py tree QVRC [FOLDER] [ROUNDS] [OPTION...]
                                                    a whole tree (/usr) on 1 .. all threads
    peers_bench.py allocations QVRC FIXTURES [OTHER_QVRC]
                                                    memory asked for per file, 1,000 a family

The families are real files of this machine: Windows programs and
libraries (Wine's own, MinGW's, NSIS's, npm's and Python's), ELF shared
libraries and programs, Mach-O (the build's, from Go, clang and the
linkers, each taken again until the family is full), archives (Java's
jars, Debian's packages, compressed documentation, the build's), documents
(PDF and HTML documentation, the build's) and a mixed corpus (every few
files of /usr/share). Each figure is the scanner's time over file(1)'s:
below 1 is faster. The two run in turn, A B A B, each process timed from
its start to its end (wall) and by the processor time the system gives it
(cpu, which other load on the machine moves less); the best of ROUNDS
counts, per file for `process`, per run for the others. `tree` times
`qvrc --json --jobs=N FOLDER` for N = 1, 2, 4, 8 and every core against
`find FOLDER -type f | xargs -P<cores> -n200 file -b`, with each one's peak
memory, and checks that one thread and every core give the same bytes;
OPTIONs (such as -showentropy:no) go to every qvrc run.
`allocations` counts the calls to the C library's allocator per file
(bench/count_allocations.c, preloaded), of QVRC and of another build of
the scanner to compare with. The load of the machine is printed before and
after.
"""
import hashlib
import os
import subprocess
import sys
import time

PER_PROCESS = 80
PER_BATCH = 1000


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def run(argv, stdin="/dev/null"):
    """(wall seconds, cpu seconds, peak KiB) of one process, started as a
    shell starts it (posix_spawn), its output thrown away."""
    actions = [(os.POSIX_SPAWN_OPEN, 0, stdin, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0),
               (os.POSIX_SPAWN_OPEN, 2, "/dev/null", os.O_WRONLY, 0)]
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    _, _, usage = os.wait4(pid, 0)
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def files_under(folders, accept, limit=None, step=1):
    found = []
    for top in folders:
        for folder, dirs, names in os.walk(top):
            dirs.sort()
            for name in sorted(names):
                path = os.path.join(folder, name)
                if os.path.isfile(path) and not os.path.islink(path) and os.path.getsize(path) > 0 \
                        and accept(path):
                    found.append(path)
    found = found[::step]
    return found[:limit] if limit else found


def magic(path, marks):
    try:
        with open(path, "rb") as f:
            head = f.read(8)
    except OSError:
        return False
    return any(head.startswith(m) for m in marks)


def suffix(*endings):
    return lambda path: path.lower().endswith(endings)


def families(fixtures):
    wine = "/usr/lib/i386-linux-gnu/wine"
    elf = lambda p: magic(p, [b"\x7fELF"])
    return {
        "PE": files_under([wine + "/i386-windows", wine + "/x86_64-windows", "/usr/lib/gcc",
                           "/usr/i686-w64-mingw32", "/usr/x86_64-w64-mingw32", "/usr/share/nsis",
                           "/usr/lib/node_modules", "/usr/local/lib/node_modules",
                           "/usr/lib/python3"], suffix(".dll", ".exe")),
        "ELF libraries": files_under(["/usr/lib/x86_64-linux-gnu"],
                                     lambda p: ".so" in os.path.basename(p) and elf(p)),
        "ELF programs": files_under(["/usr/bin", "/usr/sbin"], elf),
        "Mach-O": files_under([os.path.join(fixtures, "macho")],
                              lambda p: magic(p, [b"\xcf\xfa\xed\xfe", b"\xce\xfa\xed\xfe",
                                                  b"\xca\xfe\xba\xbe"])),
        "archives": files_under(["/usr/share/java", "/var/cache/apt/archives", "/usr/share/doc",
                                 os.path.join(fixtures, "archives")],
                                suffix(".jar", ".deb", ".gz", ".zip", ".tar", ".xz", ".bz2",
                                       ".7z", ".rar", ".cab", ".a", ".zst")),
        "documents": files_under(["/usr/share/doc", os.path.join(fixtures, "documents")],
                                 suffix(".pdf", ".html", ".htm", ".ps", ".rtf", ".odt",
                                        ".docx", ".xml", ".txt", ".md")),
        "mixed (/usr/share)": files_under(["/usr/share"], lambda p: True, step=97),
    }


def filled(paths, count):
    """`count` files, every few of `paths` so that its range of sizes comes in,
    each taken again in turn when there are fewer."""
    if not paths:
        return []
    step = max(1, len(paths) // count)
    chosen = paths[::step][:count]
    while len(chosen) < count:
        chosen += chosen[:count - len(chosen)]
    return chosen


def batches(fixtures, work):
    """Each family's PER_BATCH files, as (family, a list of them, one a line, in `work`)."""
    for family, paths in families(fixtures).items():
        chosen = filled(paths, PER_BATCH)
        if not chosen:
            continue
        listing = os.path.join(work, "list.txt")
        with open(listing, "w") as f:
            f.write("".join(p + "\n" for p in chosen))
        yield family, listing


def ratio(a, b):
    return "%.2f" % (a / b) if b > 0 else "-"


def bench_startup(qvrc, rounds):
    """Start-up alone: each program's --version, in turn, ROUNDS hundred times; the median."""
    times = {"qvrc": [], "file": []}
    ways = [("qvrc", [qvrc, "--version"]), ("file", ["file", "--version"])]
    for r in range(rounds * 100):
        for name, argv in (ways if r % 2 == 0 else list(reversed(ways))):
            times[name].append(run(argv)[0])
    median = {name: sorted(t)[len(t) // 2] for name, t in times.items()}
    print("start-up, --version, median of %d each: qvrc %.2f ms, file %.2f ms, ratio %s; load %s"
          % (rounds * 100, median["qvrc"] * 1000, median["file"] * 1000,
             ratio(median["qvrc"], median["file"]), load()))


def bench_process(qvrc, fixtures, rounds):
    print("a process a file, %d files a family, best of %d per file; load %s"
          % (PER_PROCESS, rounds, load()))
    print("%-20s %12s %12s %14s %14s" % ("family", "wall", "cpu", "wall entropy",
                                         "cpu entropy"))
    for family, paths in families(fixtures).items():
        chosen = filled(paths, PER_PROCESS)
        if not chosen:
            continue
        best = {}
        for r in range(rounds):
            for path in chosen:
                ways = [("plain", [qvrc, path]), ("entropy", [qvrc, "-showentropy:yes", path]),
                        ("file", ["file", "-b", path])]
                if r % 2:
                    ways.reverse()
                for name, argv in ways:
                    wall, cpu, _ = run(argv)
                    key = (name, path)
                    old = best.get(key, (1e9, 1e9))
                    best[key] = (min(old[0], wall), min(old[1], cpu))
        total = {name: [sum(best[(name, p)][i] for p in chosen) for i in (0, 1)]
                 for name in ("plain", "entropy", "file")}
        print("%-20s %12s %12s %14s %14s" % (
            family, ratio(total["plain"][0], total["file"][0]),
            ratio(total["plain"][1], total["file"][1]),
            ratio(total["entropy"][0], total["file"][0]),
            ratio(total["entropy"][1], total["file"][1])))
    print("load %s" % load())


def bench_batch(qvrc, fixtures, rounds, work):
    print("%d files a family in one process, one thread (qvrc --json --jobs=1 - against "
          "file -b -f LIST), best of %d; load %s" % (PER_BATCH, rounds, load()))
    print("%-20s %12s %12s %14s %14s %8s" % ("family", "wall", "cpu", "wall entropy",
                                             "cpu entropy", "qvrc ms"))
    for family, listing in batches(fixtures, work):
        ways = [("plain", [qvrc, "--json", "--jobs=1", "-showentropy:no", "-"]),
                ("entropy", [qvrc, "--json", "--jobs=1", "-"]),
                ("file", ["file", "-b", "-f", listing])]
        best = {}
        for r in range(rounds):
            for name, argv in (ways if r % 2 == 0 else list(reversed(ways))):
                wall, cpu, _ = run(argv, stdin=listing)
                old = best.get(name, (1e9, 1e9))
                best[name] = (min(old[0], wall), min(old[1], cpu))
        print("%-20s %12s %12s %14s %14s %8.0f" % (
            family, ratio(best["plain"][0], best["file"][0]),
            ratio(best["plain"][1], best["file"][1]),
            ratio(best["entropy"][0], best["file"][0]),
            ratio(best["entropy"][1], best["file"][1]), best["plain"][0] * 1000))
    print("load %s" % load())


def digest_of(argv):
    child = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    digest, lines = hashlib.sha256(), 0
    for block in iter(lambda: child.stdout.read(1 << 20), b""):
        digest.update(block)
        lines += block.count(b"\n")
    child.wait()
    return digest.hexdigest(), lines


def bench_tree(qvrc, folder, rounds, options):
    cores = os.cpu_count()
    print("qvrc --json --jobs=N %s%s against find | xargs -P%d -n200 file -b, best of %d; load %s"
          % ("".join(o + " " for o in options), folder, cores, rounds, load()))
    one, lines = digest_of([qvrc, "--json", "--jobs=1"] + options + [folder])
    every, _ = digest_of([qvrc, "--json"] + options + [folder])
    print("%d objects; --jobs=1 and every core: %s" % (lines, "the same bytes" if one == every
                                                     else "DIFFERENT OUTPUT"))
    peer = ["sh", "-c", "find '%s' -type f -print0 | xargs -0 -P%d -n200 file -b >/dev/null"
            % (folder, cores)]
    counts = [n for n in (1, 2, 4, 8) if n < cores] + [cores]
    best = {}
    for r in range(rounds):
        ways = [(n, [qvrc, "--json", "--jobs=%d" % n] + options + [folder]) for n in counts]
        ways.append(("file", peer))
        for name, argv in (ways if r % 2 == 0 else list(reversed(ways))):
            wall, cpu, peak = run(argv)
            old = best.get(name, (1e9, 1e9, 0))
            best[name] = (min(old[0], wall), min(old[1], cpu), max(old[2], peak))
    print("%8s %9s %10s %9s %11s %9s" % ("threads", "seconds", "files/s", "speed-up",
                                        "vs file -b", "peak MiB"))
    for n in counts:
        wall, _, peak = best[n]
        print("%8d %9.2f %10.0f %8.1fx %11s %9.0f" % (n, wall, lines / wall, best[1][0] / wall,
                                                      ratio(wall, best["file"][0]), peak / 1024))
    print("%8s %9.2f %10.0f" % ("file -b", best["file"][0], lines / best["file"][0]))
    print("load %s" % load())


def allocations(qvrc, listing, options, work):
    counted = os.path.join(work, "allocations.txt")
    os.environ["QVR_ALLOCATIONS"] = counted
    os.environ["LD_PRELOAD"] = os.path.join(work, "count_allocations.so")
    try:
        run([qvrc, "--json", "--jobs=1"] + options + ["-"], stdin=listing)
    finally:
        del os.environ["LD_PRELOAD"], os.environ["QVR_ALLOCATIONS"]
    with open(counted) as f:
        return int(f.read())


def bench_allocations(qvrc, fixtures, other, work):
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "count_allocations.c")
    subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o",
                    os.path.join(work, "count_allocations.so"), source], check=True)
    scanners = [qvrc] + ([other] if other else [])
    print("calls to the allocator per file, %d files a family, one thread (qvrc --json "
          "--jobs=1 -)" % PER_BATCH)
    print("%-20s" % "family" + "".join(" %14s %14s" % ("plain", "entropy") for _ in scanners)
          + ("   (this build, then %s)" % other if other else ""))
    for family, listing in batches(fixtures, work):
        counts = []
        for scanner in scanners:
            counts.append(allocations(scanner, listing, ["-showentropy:no"], work))
            counts.append(allocations(scanner, listing, [], work))
        print("%-20s" % family + "".join(" %14.0f" % (c / PER_BATCH) for c in counts))


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("startup", "process", "batch", "tree",
                                                 "allocations"):
        sys.exit(__doc__)
    mode, qvrc = sys.argv[1], os.path.realpath(sys.argv[2])
    if mode == "startup":
        bench_startup(qvrc, int(sys.argv[3]) if len(sys.argv) > 3 else 5)
        return
    if mode == "tree":
        folder = sys.argv[3] if len(sys.argv) > 3 else "/usr"
        bench_tree(qvrc, folder, int(sys.argv[4]) if len(sys.argv) > 4 else 3, sys.argv[5:])
        return
    fixtures = sys.argv[3]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 and mode != "allocations" else 3
    if mode == "process":
        bench_process(qvrc, fixtures, rounds)
    else:
        work = os.path.join(os.environ.get("TMPDIR", "/tmp"), "peers_bench.%d" % os.getpid())
        os.makedirs(work)
        try:
            if mode == "batch":
                bench_batch(qvrc, fixtures, rounds, work)
            else:
                other = os.path.realpath(sys.argv[4]) if len(sys.argv) > 4 else None
                bench_allocations(qvrc, fixtures, other, work)
        finally:
            for name in os.listdir(work):
                os.remove(os.path.join(work, name))
            os.rmdir(work)


if __name__ == "__main__":
    main()
