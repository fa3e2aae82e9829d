"""The emulated device: its properties, its fake root and its services."""
import os
import shutil
import struct
import zlib

from .process_table import ProcessTable
from .shell_service import CommandService, parse_shell_destination
from .terminal_service import TerminalService
from .sync_service import SyncService
from .tcp_service import open_tcp_service, parse_tcp_destination

HERE = os.path.dirname(os.path.abspath(__file__))
TEMPLATE_ROOT = os.path.join(os.path.dirname(HERE), "device_root")
TOOLBOX = os.path.join(HERE, "toolbox.py")
TOOLS = ["getprop", "pm", "cmd", "dumpsys", "ps", "cat", "ls", "rm", "mv", "mkdir", "df", "uname", "stty", "sh",
         "sleep", "screencap", "input", "wm", "reboot", "kill", "id"]
FEATURES = "shell_v2,cmd"


class Device:
    def __init__(self, root, state, properties):
        self.root = os.path.abspath(root)
        self.state = state
        self.properties = properties
        self._prepare_root()
        self.processes = ProcessTable(os.path.join(self.root, "emulator", "ps.txt"))

    def banner(self):
        fields = [f"ro.product.{key}={self.properties[f'ro.product.{key}']}" for key in ("name", "model", "device")]
        return "device::" + ";".join(fields) + f";features={FEATURES}"

    def host_path(self, remote):
        """The file of the fake root that stands for a device path."""
        normal = os.path.normpath("/" + remote).lstrip("/")
        return os.path.join(self.root, normal)

    def shell_environment(self):
        return {
            "PATH": os.path.join(self.root, "system", "bin"),
            "ANDROID_FAKE_ROOT": self.root,
            "HOME": "/",
            "LANG": "C.UTF-8",
        }

    def open_service(self, destination, stream):
        """A callable that serves the stream, or None to refuse the OPEN."""
        shell = parse_shell_destination(destination)
        if shell is not None:
            shell_protocol, wants_terminal, command = shell
            if wants_terminal:
                return TerminalService(self, stream, command, shell_protocol)
            if not command.strip():
                return None  # interactive shells only on a terminal
            return CommandService(self, stream, command, shell_protocol, feed_stdin=False)
        if destination.startswith("exec:") and destination[5:].strip():
            return CommandService(self, stream, destination[5:], shell_protocol=False, feed_stdin=True)
        if destination == "sync:":
            return SyncService(self, stream)
        port = parse_tcp_destination(destination)
        if port is not None:
            return open_tcp_service(stream, port)
        if destination.startswith("reboot:"):
            return lambda: self._log("reboot", destination[7:])
        return None

    def _log(self, name, line):
        with open(os.path.join(self.root, "emulator", name + ".log"), "a") as log:
            log.write(line + "\n")

    def _prepare_root(self):
        shutil.copytree(TEMPLATE_ROOT, self.root, symlinks=True, dirs_exist_ok=True)
        tools = os.path.join(self.root, "system", "bin")
        os.makedirs(tools, exist_ok=True)
        for tool in TOOLS:
            link = os.path.join(tools, tool)
            if not os.path.lexists(link):
                os.symlink(TOOLBOX, link)
        with open(os.path.join(self.root, "system", "build.prop"), "w") as props:
            for key in sorted(self.properties):
                props.write(f"{key}={self.properties[key]}\n")
        with open(os.path.join(self.root, "emulator", "screen.png"), "wb") as screen:
            screen.write(make_png(64, 32))


def make_png(width, height):
    """A real RGB PNG with a gradient (and so with 0A and 0D bytes in it)."""
    rows = _pixel_rows(width, height)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def _pixel_rows(width, height):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(((x * 4) & 0xFF, (y * 8) & 0xFF, 0x0A if (x + y) % 2 else 0x0D))
    return bytes(rows)

