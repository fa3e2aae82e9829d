"""shell: and exec: services: a real /bin/sh runs the command in the fake root.

With the shell protocol (shell,v2,...:) stdout, stderr and the exit code travel
in packets of a one-byte id and a little-endian 32-bit length. Without it the
stream carries the merged output bytes only. The host never half-closes a
stream, so a shell command gets no input at all (it would wait forever for
the end of it); exec: commands get the stream's bytes on stdin, and the ones
that read it know how much to read (cmd package install -S SIZE).
"""
import os
import signal
import struct
import subprocess
import threading

from .stream import StreamClosed

ID_STDOUT = 1
ID_STDERR = 2
ID_EXIT = 3
READ_CHUNK = 64 * 1024
# The host's /bin/sh runs the commands, and its built-ins act on the host: a
# built-in `kill` would signal host processes. Built-ins with such effects are
# routed to the fake root's tools (functions win over regular built-ins).
HOST_BUILTIN_ROUTES = 'kill() { "$ANDROID_FAKE_ROOT/system/bin/kill" "$@"; }\n'


def parse_shell_destination(destination):
    """'shell,v2,TERM=x,raw:cmd' -> (uses_protocol, wants_terminal, command); None when it is no shell."""
    if not destination.startswith("shell"):
        return None
    head, separator, command = destination.partition(":")
    if not separator:
        return None
    options = head.split(",")
    if options[0] != "shell":
        return None
    return "v2" in options[1:], "pty" in options[1:], command


class CommandService:
    def __init__(self, device, stream, command, shell_protocol, feed_stdin):
        self.device = device
        self.stream = stream
        self.command = command
        self.shell_protocol = shell_protocol
        self.feed_stdin = feed_stdin
        self.process = None

    def __call__(self):
        self.process = subprocess.Popen(
            ["/bin/sh", "-c", HOST_BUILTIN_ROUTES + self.command],
            cwd=self.device.root,
            env=self.device.shell_environment(),
            stdin=subprocess.PIPE if self.feed_stdin else subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE if self.shell_protocol else subprocess.STDOUT,
            start_new_session=True,
        )
        self.stream.on_close = self._kill
        if self.stream.closed:
            self._kill()
        pumps = [threading.Thread(target=self._pump, args=(self.process.stdout, ID_STDOUT), daemon=True)]
        if self.shell_protocol:
            pumps.append(threading.Thread(target=self._pump, args=(self.process.stderr, ID_STDERR), daemon=True))
        if self.feed_stdin:
            threading.Thread(target=self._feed, daemon=True).start()
        for pump in pumps:
            pump.start()
        for pump in pumps:
            pump.join()
        code = self.process.wait()
        if self.shell_protocol and not self.stream.closed:
            exit_code = code if code >= 0 else 128 - code
            self._send(ID_EXIT, bytes([exit_code & 0xFF]))

    def _send(self, packet_id, data):
        if self.shell_protocol:
            data = struct.pack("<BI", packet_id, len(data)) + data
        self.stream.write(data)

    def _pump(self, pipe, packet_id):
        try:
            while True:
                data = os.read(pipe.fileno(), READ_CHUNK)
                if not data:
                    return
                self._send(packet_id, data)
        except StreamClosed:
            self._kill()
        finally:
            pipe.close()

    def _feed(self):
        try:
            while True:
                data = self.stream.read()
                if not data:
                    break
                self.process.stdin.write(data)
                self.process.stdin.flush()
        except OSError:
            pass
        finally:
            try:
                self.process.stdin.close()
            except OSError:
                pass

    def _kill(self):
        if self.process is not None and self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except OSError:
                pass
