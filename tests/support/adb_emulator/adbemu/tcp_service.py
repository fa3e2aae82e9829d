"""tcp:PORT service: a stream to a TCP server on the device's loopback.

The device's loopback is 127.0.0.1 of this machine; no other host is reached.
"""
import socket
import threading

from .stream import StreamClosed


def parse_tcp_destination(destination):
    """'tcp:PORT' or 'tcp:localhost:PORT' -> port; None for anything else."""
    parts = destination.split(":")
    if parts[0] != "tcp" or len(parts) not in (2, 3):
        return None
    if len(parts) == 3 and parts[1] not in ("localhost", "127.0.0.1"):
        return None
    port = parts[-1]
    return int(port) if port.isdigit() and 0 < int(port) < 65536 else None


def open_tcp_service(stream, port):
    try:
        sock = socket.create_connection(("127.0.0.1", port), timeout=5)
    except OSError:
        return None
    sock.settimeout(None)
    return TcpService(stream, sock)


class TcpService:
    def __init__(self, stream, sock):
        self.stream = stream
        self.sock = sock

    def __call__(self):
        self.stream.on_close = self._close_socket
        threading.Thread(target=self._to_socket, daemon=True).start()
        try:
            while True:
                data = self.sock.recv(64 * 1024)
                if not data:
                    break
                self.stream.write(data)
        except (OSError, StreamClosed):
            pass
        finally:
            self._close_socket()

    def _to_socket(self):
        try:
            while True:
                data = self.stream.read()
                if not data:
                    break
                self.sock.sendall(data)
        except OSError:
            pass
        finally:
            self._close_socket()

    def _close_socket(self):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
