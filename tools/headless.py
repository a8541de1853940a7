"""The headless game behind a pipe, driven line by line through standard input as a script drives it.

    from headless import Headless
    game = Headless("build/release/voltisle", data_dir, prefs=["BasicTutorial=1"])
    game.run("ticks 1")          # the lines the command printed
    state = game.state()         # the `state` command's JSON
    game.quit()

Used by tools/soak.py and tools/first_hour.py. Standard library only.
"""

import json
import os
import subprocess


class Headless:
    """`voltisle --headless` with settings and saves of its own: one command in, its output lines back."""

    def __init__(self, binary, data_dir, prefs=()):
        args = [binary, "--headless", "--config-dir", os.path.join(data_dir, "config"), "--data-dir",
                os.path.join(data_dir, "data")]
        for pref in prefs:
            args += ["--pref", pref]
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     text=True, bufsize=1)
        self.marks = 0
        self.errors = 0
        self.last_errors = []
        os.set_blocking(self.proc.stderr.fileno(), False)

    def run(self, line):
        """Runs one line; returns its printed lines (the refusals it wrote are in last_errors)."""
        self.marks += 1
        mark = f"--headless-mark-{self.marks}--"
        self.proc.stdin.write(f"{line}\necho {mark}\n")
        self.proc.stdin.flush()
        out = []
        while True:
            got = self.proc.stdout.readline()
            if not got:
                raise RuntimeError(f"the game ended during `{line}` (exit status {self.proc.wait()})")
            got = got.rstrip("\n")
            if got == mark:
                break
            out.append(got)
        self.drain_errors()
        return out

    def json(self, line):
        """A command that prints one line of JSON (state, widgets): that JSON."""
        return json.loads(self.run(line)[-1])

    def state(self):
        return self.json("state")

    def drain_errors(self):
        try:
            text = self.proc.stderr.read()
        except (BlockingIOError, TypeError):
            text = None
        self.last_errors = [row for row in (text or "").splitlines() if "error:" in row]
        self.errors += len(self.last_errors)

    def memory_kib(self):
        """(resident, peak resident) of the game process, in KiB."""
        fields = {}
        with open(f"/proc/{self.proc.pid}/status") as f:
            for row in f:
                key, _, value = row.partition(":")
                fields[key] = value.strip()
        return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])

    def quit(self):
        self.proc.stdin.write("quit\n")
        self.proc.stdin.close()
        return self.proc.wait(timeout=60)
