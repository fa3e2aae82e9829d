"""One transport connection from the adb server: handshake and stream routing."""
import itertools
import sys
import os
import socket
import threading

from . import wire
from .stream import Stream


class Connection:
    def __init__(self, sock, device):
        self.sock = sock
        self.device = device
        self.max_payload = wire.DEVICE_MAX_PAYLOAD
        self._send_lock = threading.Lock()
        self._streams = {}
        self._streams_lock = threading.Lock()
        self._ids = itertools.count(1)
        self._online = False

    def send(self, command, arg0, arg1, payload=b""):
        message = wire.encode(command, arg0, arg1, payload)
        try:
            with self._send_lock:
                self.sock.sendall(message)
        except OSError:
            pass

    def forget(self, stream):
        with self._streams_lock:
            self._streams.pop(stream.local_id, None)

    def serve(self):
        try:
            while True:
                self._handle(*wire.read_message(self.sock))
        except (wire.PeerClosed, OSError):
            pass
        finally:
            self.shut_down()

    def shut_down(self):
        with self._streams_lock:
            streams = list(self._streams.values())
            self._streams.clear()
        for stream in streams:
            stream.peer_closed()
        try:
            self.sock.shutdown(socket.SHUT_RDWR)  # wakes the reader thread
        except OSError:
            pass
        self.sock.close()

    def _handle(self, command, arg0, arg1, payload):
        if command == wire.A_CNXN:
            self._on_connect(arg1)
        elif command == wire.A_AUTH:
            self._on_auth(arg0)
        elif not self._online:
            return
        elif command == wire.A_OPEN:
            self._on_open(arg0, payload)
        elif command == wire.A_OKAY:
            stream = self._stream(arg1)
            if stream is not None:
                stream.peer_acknowledged()
        elif command == wire.A_WRTE:
            stream = self._stream(arg1)
            if stream is not None:
                stream.peer_wrote(payload)
                self.send(wire.A_OKAY, stream.local_id, stream.remote_id)
        elif command == wire.A_CLSE:
            stream = self._stream(arg1)
            if stream is not None:
                self.forget(stream)
                stream.peer_closed()

    def _stream(self, local_id):
        with self._streams_lock:
            return self._streams.get(local_id)

    def _on_connect(self, host_max_payload):
        state = self.device.state
        if state == "offline":
            return  # stay silent: the server lists the transport as offline
        self.max_payload = max(4096, min(host_max_payload, wire.DEVICE_MAX_PAYLOAD))
        if state == "unauthorized":
            self._send_auth_token()
            return
        self._online = True
        self.send(wire.A_CNXN, wire.PROTOCOL_VERSION, wire.DEVICE_MAX_PAYLOAD, self.device.banner().encode())

    def _on_auth(self, auth_type):
        # Every signature is refused; a public key is left waiting for a user
        # who never confirms it, so the device stays unauthorized.
        if auth_type == wire.AUTH_SIGNATURE:
            self._send_auth_token()

    def _send_auth_token(self):
        self.send(wire.A_AUTH, wire.AUTH_TOKEN, 0, os.urandom(20))

    def _on_open(self, remote_id, payload):
        destination = payload.split(b"\0", 1)[0].decode("utf-8", "replace")
        local_id = next(self._ids)
        stream = Stream(self, local_id, remote_id)
        service = self.device.open_service(destination, stream)
        if service is None:
            self.send(wire.A_CLSE, 0, remote_id)
            return
        with self._streams_lock:
            self._streams[local_id] = stream
        self.send(wire.A_OKAY, local_id, remote_id)
        threading.Thread(target=_run_service, args=(service, stream), daemon=True).start()


def _run_service(service, stream):
    try:
        service()
    except Exception as error:  # a broken service must not take the device down
        print(f"adb_emulator: service failed: {error!r}", file=sys.stderr, flush=True)
    finally:
        stream.close()
