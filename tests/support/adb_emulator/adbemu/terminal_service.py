"""shell,...,pty:CMD: the command on a pseudo-terminal of the emulated device.

What the host sends is shell-protocol packets (stdin, close-stdin, window
size); the terminal's output goes back as stdout packets, then the exit code.
The terminal's line discipline works as on a device: an interrupt character
becomes SIGINT for the command in the foreground, CR becomes a line end and
output lines end with CR LF. An empty command starts an interactive shell.
"""
import os
import pty
import signal
import struct
import subprocess
import threading

from .shell_service import ID_EXIT, ID_STDOUT, READ_CHUNK
from .stream import StreamClosed

ID_STDIN = 0
ID_CLOSE_STDIN = 4
HEADER = struct.Struct("<BI")


class TerminalService:
    def __init__(self, device, stream, command, shell_protocol):
        self.device = device
        self.stream = stream
        self.command = command
        self.shell_protocol = shell_protocol
        self.process = None
        self.master = None

    def __call__(self):
        self.master, slave = pty.openpty()
        argv = ["/bin/sh", "-c", self.command] if self.command.strip() else ["/bin/sh", "-i"]
        env = dict(self.device.shell_environment(), PS1="$ ", TERM="dumb")
        self.process = subprocess.Popen(
            argv, cwd=self.device.root, env=env, stdin=slave, stdout=slave, stderr=slave,
            start_new_session=True, preexec_fn=_take_controlling_terminal,
        )
        os.close(slave)
        self.stream.on_close = self._kill
        if self.stream.closed:
            self._kill()
        threading.Thread(target=self._feed, daemon=True).start()
        self._pump()
        code = self.process.wait()
        if not self.stream.closed:
            exit_code = code if code >= 0 else 128 - code
            self._send(ID_EXIT, bytes([exit_code & 0xFF]))
        os.close(self.master)

    def _send(self, packet_id, data):
        if self.shell_protocol:
            data = HEADER.pack(packet_id, len(data)) + data
        self.stream.write(data)

    def _pump(self):
        try:
            while True:
                try:
                    data = os.read(self.master, READ_CHUNK)
                except OSError:  # EIO: every holder of the terminal has gone
                    return
                if not data:
                    return
                self._send(ID_STDOUT, data)
        except StreamClosed:
            self._kill()

    def _feed(self):
        pending = b""
        try:
            while True:
                data = self.stream.read()
                if not data:
                    return
                if not self.shell_protocol:
                    os.write(self.master, data)
                    continue
                pending += data
                while len(pending) >= HEADER.size:
                    packet_id, length = HEADER.unpack_from(pending)
                    if len(pending) < HEADER.size + length:
                        break
                    payload = pending[HEADER.size:HEADER.size + length]
                    pending = pending[HEADER.size + length:]
                    if packet_id == ID_STDIN:
                        os.write(self.master, payload)
                    elif packet_id == ID_CLOSE_STDIN:
                        os.write(self.master, b"\x04")
        except (OSError, StreamClosed):
            pass

    def _kill(self):
        if self.process is not None and self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except OSError:
                pass


def _take_controlling_terminal():
    import fcntl
    import termios
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)
