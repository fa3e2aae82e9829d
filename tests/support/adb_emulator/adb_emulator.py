#!/usr/bin/python3
"""An emulated Android device for the real adb client, on 127.0.0.1 only.

    adb_emulator.py --root DIR --port-file FILE [--state device|unauthorized|offline]
                    [--model M] [--product P] [--device D] [--prop KEY=VALUE ...]

Listens on a free loopback port and writes it to FILE once it accepts
connections; `adb connect 127.0.0.1:PORT` then attaches it. SIGUSR1 takes the
device offline (its connections drop, later handshakes go unanswered),
SIGUSR2 brings it back; SIGTERM ends it.
"""
import argparse
import os
import selectors
import signal
import socket
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from adbemu.connection import Connection  # noqa: E402
from adbemu.device import Device  # noqa: E402


def default_properties(args):
    props = {
        "ro.product.name": args.product,
        "ro.product.model": args.model,
        "ro.product.device": args.device,
        "ro.product.board": "rk3588",
        "ro.product.cpu.abi": "arm64-v8a",
        "ro.build.version.release": "13",
        "ro.build.version.sdk": "33",
        "ro.hardware.egl": "mali",
        "ro.board.platform": "rk3588",
        "ro.serialno": "EMU0001",
        "emulator.uname": "5.10.110-android13",
    }
    for pair in args.prop:
        key, _, value = pair.partition("=")
        if value:
            props[key] = value
        else:
            props.pop(key, None)
    return props


class Emulator:
    def __init__(self, device):
        self.device = device
        self.connections = set()
        self.lock = threading.Lock()

    def serve(self, listener, signals):
        """Accepts connections and does the signals' work, in their order."""
        selector = selectors.DefaultSelector()
        selector.register(listener, selectors.EVENT_READ)
        selector.register(signals.wakeup, selectors.EVENT_READ)
        while True:
            for key, _ in selector.select():
                if key.fileobj is listener:
                    self._accept(listener)
                else:
                    signals.run_arrived()

    def _accept(self, listener):
        sock, _ = listener.accept()
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        connection = Connection(sock, self.device)
        with self.lock:
            self.connections.add(connection)
        threading.Thread(target=self._serve_one, args=(connection,), daemon=True).start()

    def _serve_one(self, connection):
        connection.serve()
        with self.lock:
            self.connections.discard(connection)

    def set_state(self, state):
        self.device.state = state
        if state == "offline":
            with self.lock:
                connections = list(self.connections)
            for connection in connections:
                connection.shut_down()


class Signals:
    """Signal work run by the accept loop.

    A signal can be delivered to any thread, and Python runs its handler only
    when the main thread next runs code: a main thread blocked in accept()
    could wait for ever. The handlers do nothing; the signal numbers arrive
    through the wakeup pipe, which wakes the loop's select.
    """

    def __init__(self, work):
        self.work = work
        self.wakeup, wakeup_write = os.pipe()
        os.set_blocking(self.wakeup, False)
        os.set_blocking(wakeup_write, False)
        signal.set_wakeup_fd(wakeup_write)
        for signum in work:
            signal.signal(signum, lambda *_: None)

    def run_arrived(self):
        try:
            arrived = os.read(self.wakeup, 256)
        except BlockingIOError:
            return
        for signum in arrived:
            if signum in self.work:
                self.work[signum]()


def stop(emulator):
    emulator.set_state("offline")  # ends every running device command
    emulator.device.processes.stop()
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--state", choices=["device", "unauthorized", "offline"], default="device")
    parser.add_argument("--model", default="Pixel 7")
    parser.add_argument("--product", default="panther")
    parser.add_argument("--device", default="panther")
    parser.add_argument("--prop", action="append", default=[])
    args = parser.parse_args()

    emulator = Emulator(Device(args.root, args.state, default_properties(args)))
    signals = Signals({
        signal.SIGUSR1: lambda: emulator.set_state("offline"),
        signal.SIGUSR2: lambda: emulator.set_state("device"),
        signal.SIGTERM: lambda: stop(emulator),
    })
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)

    temporary = args.port_file + ".tmp"
    with open(temporary, "w") as port_file:
        port_file.write(f"{listener.getsockname()[1]}\n")
    os.replace(temporary, args.port_file)
    emulator.serve(listener, signals)


if __name__ == "__main__":
    main()
