"""What every content generator under tools/ shares: its command line, and writing or checking its files.

A generator makes its files in memory ({path under the asset folder: text or bytes}) and hands them to
run(), which gives it the same two options as every other generator:

    python3 tools/make_<what>.py [--out assets] [--check]

--out names the asset folder (default: the repository's assets/). --check writes nothing and fails
(exit 1) when a file differs from what the generator makes, or is missing, so that a file edited by hand,
or a generator change that was not run, shows in the tests (tests/CMakeLists.txt runs every generator's
--check as its own CTest test). Text is written as UTF-8 with "\\n" line ends; the output of a generator
must be the same on every run.

Standard library only.
"""

import argparse
import os
import sys

ASSETS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets"))


def parse_args(doc, argv=None, extra=None):
    """The generator's options (--out, --check, and whatever `extra(parser)` adds)."""
    parser = argparse.ArgumentParser(description=doc.strip().splitlines()[0])
    parser.add_argument("--out", default=ASSETS, help="the asset folder (default: the repository's assets/)")
    parser.add_argument("--check", action="store_true",
                        help="compare with the files instead of writing them; exit 1 when one differs")
    if extra:
        extra(parser)
    return parser.parse_args(argv)


def emit(tool, args, files, problems=()):
    """Writes `files` ({path relative to args.out: str or bytes}) under args.out, or with --check compares
    them with what is there. `problems` are messages of the generator's own checks (they fail either way).
    Returns the exit status."""
    name = "tools/" + os.path.basename(tool)
    stale = []
    for rel, content in sorted(files.items()):
        data = content.encode("utf-8") if isinstance(content, str) else content
        path = os.path.normpath(os.path.join(args.out, rel))
        if args.check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append("%s: differs from what %s makes" % (path, name))
            except OSError:
                stale.append("%s: is missing (%s makes it)" % (path, name))
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    for message in problems:
        print(message, file=sys.stderr)
    for message in stale:
        print(message + "; run %s without --check to write it" % name, file=sys.stderr)
    if not args.check and not problems:
        print("%s: wrote %d file%s under %s" % (name, len(files), "" if len(files) == 1 else "s", args.out))
    return 1 if stale or problems else 0


def run(tool, doc, make, problems=None, argv=None):
    """The whole command line of a generator: `make(out)` gives its files, `problems(out)` (optional) the
    messages of its own checks. Returns the exit status."""
    args = parse_args(doc, argv)
    return emit(tool, args, make(args.out), problems(args.out) if problems else ())
