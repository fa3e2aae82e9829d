"""The device's process list, backed by processes the emulator owns.

The template ps.txt names the device's processes; each listed pid is replaced
by the pid of a sleeping child of the emulator, so a pid taken from the list
can only ever name a process of this test, never one of the host's. The
children die with the emulator (PR_SET_PDEATHSIG) and are killed when it stops.
"""
import ctypes
import re
import signal
import subprocess

PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def _die_with_parent():
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


class ProcessTable:
    def __init__(self, ps_path):
        self.ps_path = ps_path
        self.children = []
        with open(ps_path, encoding="utf-8") as source:
            lines = source.read().splitlines()
        if not lines:
            return
        rows = [line.split() for line in lines[1:]]
        owned = {}
        for fields in rows:
            if len(fields) > 2 and fields[1] not in owned:
                owned[fields[1]] = str(self._spawn_placeholder())
        rendered = [lines[0]]
        for line, fields in zip(lines[1:], rows):
            if len(fields) > 2:
                line = _replace_column(line, fields[1], owned[fields[1]], 1)
                line = _replace_column(line, fields[2], owned.get(fields[2], fields[2]), 2)
            rendered.append(line)
        with open(ps_path, "w", encoding="utf-8") as target:
            target.write("\n".join(rendered) + "\n")

    def _spawn_placeholder(self):
        child = subprocess.Popen(["/bin/sleep", "infinity"], stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 preexec_fn=_die_with_parent)
        self.children.append(child)
        return child.pid

    def stop(self):
        for child in self.children:
            if child.poll() is None:
                child.kill()
                child.wait()


def _replace_column(line, old, new, index):
    """The line with its index-th whitespace-separated field (which reads old) replaced by new."""
    fields = list(re.finditer(r"\S+", line))
    field = fields[index]
    assert field.group() == old
    start, end = field.span()
    if len(new) < end - start:
        new = new.rjust(end - start)
    elif len(new) > end - start and start > 0:
        start -= min(len(new) - (end - start), start - fields[index - 1].end() - 1)
    return line[:start] + new + line[end:]
