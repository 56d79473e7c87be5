#!/usr/bin/env python3
"""Hostile names, texts and output targets, met the way a user meets them.

  python3 testing/hostile_names_test.py BUILD

BUILD holds PV120, PV150 and rda. Two tables, on the sample month of
examples/:

  terminal  a path, a field's text and a caption that hold control
            characters (an OSC that retitles the window, BEL, ESC c, the C1
            CSI, a line end followed by a forged "rda:" line), shown by the
            programs' messages, rda's errors, dump, diff, doctor and
            statement on a pseudo-terminal: no control character may reach
            it raw, and each must show escaped; the same output to a pipe
            keeps its bytes.
  targets   the outputs of a report, of rda load and of an xlsx workbook
            written to a device, a FIFO and /dev/stdout (written into, never
            replaced) and beside dangling links planted at every scratch
            name (never followed).

A device needs mknod (root); without it that row is skipped with a message.
"""

import json
import os
import pty
import select
import shutil
import stat
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
RDA = os.path.join(BUILD, "rda")
PV120 = os.path.join(BUILD, "PV120")
PV150 = os.path.join(BUILD, "PV150")

failures = []


def fail(what):
    print("FAIL: " + what, file=sys.stderr)
    failures.append(what)


def run(args, cwd, stdin=None):
    return subprocess.run(args, cwd=cwd, input=stdin, capture_output=True, timeout=60)


def run_on_terminal(args, cwd):
    """Runs a command with standard input, output and error on one
    pseudo-terminal; answers a wait for Enter. Returns every byte shown."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("PV_CONSOLE", None)
        os.execve(args[0], args, env)
    out = b""
    answered = False
    while True:
        ready, _, _ = select.select([fd], [], [], 20)
        if not ready:
            break
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        out += data
        if not answered and "Stiskněte Enter".encode() in out:
            os.write(fd, b"\n")
            answered = True
    os.waitpid(pid, 0)
    os.close(fd)
    return out


def make_tree(t):
    os.makedirs(os.path.join(t, "data"))
    shutil.copytree(os.path.join(HERE, "examples", "RDF"), os.path.join(t, "RDF"))
    loads = [("STRUK21", "STR21.RDA", "STR21"), ("STRUK08", "STRUK08.RDA", "STRUK08"),
             ("STR0816", "STR0816.RDA", "STR0816"), ("OBRATY", "data/OBRATY.RDA", "OBRATY"),
             ("PV150", "data/P150.RDA", "P150")]
    for rdf, out, csv in loads:
        with open(os.path.join(HERE, "examples", "data", csv + ".csv"), "rb") as f:
            r = run([RDA, "load", "--plain", "RDF/%s.RDF" % rdf, out], t, f.read())
        if r.returncode != 0:
            sys.exit("cannot load %s: %s" % (csv, r.stderr.decode(errors="replace")))
    r = run([PV120, "03", "../RDF/", "OBRATY.RDA", "0"], os.path.join(t, "data"))
    if r.returncode != 0:
        sys.exit("PV120 failed: %r" % r.stdout)


def raw_controls(out):
    """The control characters of a terminal's bytes other than line ends:
    C0 (but CR, LF, tab), DEL, C1, and bytes 0x80..0x9F outside UTF-8."""
    text = out.decode("utf-8", errors="surrogateescape")
    found = []
    for ch in text:
        cp = ord(ch)
        if 0xDC80 <= cp <= 0xDC9F:  # a lone byte 0x80..0x9F
            found.append(cp - 0xDC00)
        elif (cp < 0x20 and ch not in "\r\n\t") or 0x7F <= cp <= 0x9F:
            found.append(cp)
    return found

# A name with an OSC that retitles the window, the C1 CSI and a line end
# followed by a forged line.
EVIL_NAME = "x\x1b]0;pwned\x07\u009b2J\nrda: forged"
# Three characters for a three-character text field: BEL, ESC c (reset).
EVIL_FIELD = "\x07\x1bc"
EVIL_CAPTION = "A\x1b]0;pwned\x07\u009b2J\nrda: forged"


def check_terminal_table(t):
    data = os.path.join(t, "data")
    # A file whose name holds the controls, and one whose first record's
    # ZV holds them.
    shutil.copy(os.path.join(data, "P150.RDA"), os.path.join(data, EVIL_NAME + ".RDA"))
    with open(os.path.join(HERE, "examples", "data", "P150.csv"), encoding="utf-8") as f:
        lines = f.read().split("\n")
    head, first = lines[0], lines[1]
    lines[1] = '"%s"%s' % (EVIL_FIELD, first[first.index(","):])
    r = run([RDA, "load", "--plain", "RDF/PV150.RDF", "data/EVIL.RDA"], t,
            "\n".join(lines).encode())
    if r.returncode != 0:
        sys.exit("cannot load EVIL.RDA: %r" % r.stderr)
    shutil.copy(os.path.join(data, "P12A03.RDA"), os.path.join(data, EVIL_NAME + "S.RDA"))
    with open(os.path.join(t, "captions.csv"), "w", encoding="utf-8") as f:
        f.write('statement,page,row,caption\n1,1,1,"%s"\n' % EVIL_CAPTION.replace('"', '""'))

    escaped_name = b"\\x1b]0;pwned\\x07\\x9b2J\\x0arda: forged"
    # rda's messages and the text reports make a line end and other C0 a
    # blank before they are shown; what stays must show escaped.
    escaped_c1 = b"\\x9b2J"
    cases = [
        # (what, command, working directory, what must show escaped)
        ("path in PV120's message", [PV120, "03", "../RDF/", EVIL_NAME + ".RDA", "0"], data,
         escaped_name),
        ("path in PV150's message", [PV150, "03", "../RDF/", EVIL_NAME + "/"], data,
         escaped_name),
        ("path in rda's error", [RDA, "info", EVIL_NAME + "X.RDA"], data,
         b"\\x1b]0;pwned\\x07\\x9b2J rda: forged"),
        ("field text in dump", [RDA, "dump", "EVIL.RDA", "--def", "../RDF/PV150.RDF"], data,
         b"\\x07\\x1bc"),
        ("field text in diff", [RDA, "diff", "P150.RDA", "EVIL.RDA", "--def", "../RDF/PV150.RDF"],
         data, b"\\x07\\x1bc"),
        ("path in diff", [RDA, "diff", "P150.RDA", EVIL_NAME + ".RDA", "--def",
                          "../RDF/PV150.RDF"], data, b"\\x1b]0;pwned"),
        ("path in doctor", [RDA, "doctor", "PV150", "03", "../RDF/", EVIL_NAME + "/"], data,
         b"\\x1b]0;pwned"),
        ("path in statement", [RDA, "statement", EVIL_NAME + "S.RDA"], data, escaped_c1),
        ("caption in statement", [RDA, "statement", "P12A03.RDA", "--captions",
                                  "../captions.csv"], data, escaped_c1),
        ("caption in statement csv", [RDA, "statement", "P12A03.RDA", "--format", "csv",
                                      "--captions", "../captions.csv"], data, b"\\x1b]0;pwned"),
    ]
    for what, args, cwd, shown in cases:
        out = run_on_terminal(args, cwd)
        raw = raw_controls(out)
        if raw:
            fail("%s: %s reach the terminal raw: %r" % (what, raw, out[:400]))
        if shown not in out:
            fail("%s: %r not shown: %r" % (what, shown, out[:400]))
        # A CSV keeps the line ends of a quoted text: they are its own.
        if "csv" not in what:
            for line in out.split(b"\n"):
                if line.lstrip(b"\r").startswith(b"rda: forged"):
                    fail("%s: a forged line: %r" % (what, out[:400]))
    # JSON stays valid whatever a name holds: one in Windows-1250 bytes, one
    # with controls.
    latin = os.fsencode(data) + b"/\xe8\xe1p.RDA"
    shutil.copy(os.path.join(data, "EVIL.RDA"), latin)
    for other in (latin, os.fsencode(os.path.join(data, EVIL_NAME + ".RDA"))):
        r = run([RDA, "diff", "P150.RDA", other, "--def", "../RDF/PV150.RDF", "--format",
                 "json"], data)
        try:
            json.loads(r.stdout.decode("utf-8"))
        except ValueError as e:
            fail("diff --format json with the name %r: %s: %r" % (other, e, r.stdout[:300]))
    # A pipe gets the bytes as they are: the field's text in CSV, the
    # caption in the statement's CSV.
    r = run([RDA, "dump", "EVIL.RDA", "--def", "../RDF/PV150.RDF", "--format", "csv"], data)
    if EVIL_FIELD.encode() not in r.stdout:
        fail("dump csv to a pipe lost the field's bytes: %r" % r.stdout[:200])
    r = run([RDA, "statement", "P12A03.RDA", "--format", "csv", "--captions", "../captions.csv"],
            data)
    if EVIL_CAPTION.encode() not in r.stdout:
        fail("statement csv to a pipe lost the caption's bytes: %r" % r.stdout[:300])


def planted_links(path, suffix_format):
    """Dangling links at fifteen of every sixteen scratch names of `path`
    (names are tried in order from a random start, so a run meets links
    first and then a free name), each to its own victim name; returns the
    victims' directory."""
    victims = path + ".victims"
    os.mkdir(victims)
    for i in range(0x10000):
        if i % 16 != 15:
            os.symlink(os.path.join(victims, "%04x" % i), path + suffix_format % i)
    return victims


def check_target_table(t):
    data = os.path.join(t, "data")
    with open(os.path.join(HERE, "examples", "data", "P150.csv"), "rb") as f:
        p150_csv = f.read()
    # What each output gives in a regular file.
    outputs = {
        "report": ([RDA, "statement", "P12A03.RDA", "--format", "text"], None),
        "xlsx": ([RDA, "dump", "P150.RDA", "--def", "../RDF/PV150.RDF", "--format", "xlsx"],
                 None),
        "load": ([RDA, "load", "--plain", "../RDF/PV150.RDF"], p150_csv),
    }
    expected = {}
    for kind, (args, stdin) in outputs.items():
        target = os.path.join(t, "regular." + kind)
        r = run(args + ([target] if kind == "load" else ["--output", target]), data, stdin)
        if r.returncode != 0:
            sys.exit("%s into a regular file failed: %r" % (kind, r.stderr))
        with open(target, "rb") as f:
            expected[kind] = f.read()

    def invoke(kind, target, capture_stdout=False):
        args, stdin = outputs[kind]
        args = args + ([target] if kind == "load" else ["--output", target])
        return run(args, data, stdin)

    can_mknod = hasattr(os, "geteuid") and os.geteuid() == 0
    for kind in outputs:
        # A device: a private null device, which must stay one.
        if can_mknod:
            dev = os.path.join(t, "null." + kind)
            os.mknod(dev, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
            r = invoke(kind, dev)
            if r.returncode != 0 or not stat.S_ISCHR(os.lstat(dev).st_mode):
                fail("%s into a device: exit %d, %r, still a device: %s" % (
                    kind, r.returncode, r.stderr, stat.S_ISCHR(os.lstat(dev).st_mode)))
        else:
            print("skipped: %s into a device (mknod needs root)" % kind)
        # A FIFO: its reader gets the bytes, and it stays a FIFO.
        fifo = os.path.join(t, "fifo." + kind)
        os.mkfifo(fifo)
        got = {}

        def read_fifo():
            with open(fifo, "rb") as f:
                got["bytes"] = f.read()

        reader = threading.Thread(target=read_fifo)
        reader.start()
        r = invoke(kind, fifo)
        reader.join(30)
        if r.returncode != 0 or not stat.S_ISFIFO(os.lstat(fifo).st_mode):
            fail("%s into a FIFO: exit %d, %r" % (kind, r.returncode, r.stderr))
        elif got.get("bytes") != expected[kind] and kind != "xlsx":
            fail("%s into a FIFO: %d bytes, not the %d of a file" % (
                kind, len(got.get("bytes", b"")), len(expected[kind])))
        elif kind == "xlsx" and not got.get("bytes", b"").startswith(b"PK\x03\x04"):
            fail("xlsx into a FIFO: no workbook")
        # /dev/stdout, a pipe here.
        r = invoke(kind, "/dev/stdout")
        if r.returncode != 0:
            fail("%s into /dev/stdout: exit %d, %r" % (kind, r.returncode, r.stderr))
        elif kind != "xlsx" and r.stdout != expected[kind]:
            fail("%s into /dev/stdout: %d bytes, not the %d of a file" % (
                kind, len(r.stdout), len(expected[kind])))
        elif kind == "xlsx" and not r.stdout.startswith(b"PK\x03\x04"):
            fail("xlsx into /dev/stdout: no workbook")
        # Dangling links at every scratch name beside a target that exists:
        # the output replaces the target and no link is followed.
        target = os.path.join(t, "linked." + kind)
        with open(target, "wb") as f:
            f.write(b"old")
        victims = planted_links(target, ".~%04x")
        if kind == "xlsx":
            os.rename(victims, victims + "1")
            victims_x = planted_links(target, ".~x%04x")
            os.rename(victims + "1", victims)
        r = invoke(kind, target)
        if r.returncode != 0:
            fail("%s beside planted links: exit %d, %r" % (kind, r.returncode, r.stderr))
        if os.listdir(victims) or (kind == "xlsx" and os.listdir(victims_x)):
            fail("%s followed a planted link" % kind)
        with open(target, "rb") as f:
            written = f.read()
        if written == b"old" or (kind != "xlsx" and written != expected[kind]):
            fail("%s beside planted links: the target holds %d bytes" % (kind, len(written)))


def main():
    for prog in (RDA, PV120, PV150):
        if not os.access(prog, os.X_OK):
            sys.exit("no %s" % prog)
    t = tempfile.mkdtemp(prefix="pv_hostile_")
    try:
        make_tree(t)
        check_terminal_table(t)
        check_target_table(t)
    finally:
        shutil.rmtree(t, ignore_errors=True)
    if failures:
        print("%d failures" % len(failures), file=sys.stderr)
        sys.exit(1)
    print("hostile names and targets: all cases pass")


main()
