"""sync: service: STAT, LIST, SEND, RECV and QUIT against the fake root.

Requests arrive as a plain byte stream (a small push sends SEND, DATA and DONE
in one write), so every request is read field by field from the stream.
"""
import os
import stat
import struct

SYNC_DATA_MAX = 64 * 1024
_ID_LEN = struct.Struct("<4sI")


class SyncService:
    def __init__(self, device, stream):
        self.device = device
        self.stream = stream

    def __call__(self):
        handlers = {b"STAT": self._stat, b"LIST": self._list, b"SEND": self._send, b"RECV": self._recv}
        while True:
            request, length = _ID_LEN.unpack(self.stream.read_exact(8))
            if request == b"QUIT":
                return
            handler = handlers.get(request)
            if handler is None:
                self._fail("unknown sync request")
                return
            handler(self.stream.read_exact(length).decode("utf-8", "surrogateescape"))

    def _fail(self, message):
        data = message.encode()
        self.stream.write(_ID_LEN.pack(b"FAIL", len(data)) + data)

    def _stat(self, remote):
        try:
            info = os.lstat(self.device.host_path(remote))
            reply = struct.pack("<4s3I", b"STAT", info.st_mode, info.st_size & 0xFFFFFFFF, int(info.st_mtime))
        except OSError:
            reply = struct.pack("<4s3I", b"STAT", 0, 0, 0)
        self.stream.write(reply)

    def _list(self, remote):
        folder = self.device.host_path(remote)
        names = [".", ".."]
        try:
            names += sorted(os.listdir(folder))
        except OSError:
            names = []
        reply = bytearray()
        for name in names:
            try:
                info = os.lstat(os.path.join(folder, name))
            except OSError:
                continue
            encoded = name.encode("utf-8", "surrogateescape")
            reply += struct.pack("<4s4I", b"DENT", info.st_mode, info.st_size & 0xFFFFFFFF,
                                 int(info.st_mtime), len(encoded)) + encoded
        reply += struct.pack("<4s4I", b"DONE", 0, 0, 0, 0)
        self.stream.write(bytes(reply))

    def _send(self, target_and_mode):
        """Writes the file in place, as a device does: a push cut off leaves
        what arrived so far at the target path."""
        remote, _, mode_text = target_and_mode.rpartition(",")
        if not remote or not mode_text.isdigit():
            remote, mode_text = target_and_mode, str(0o100644)
        target = self.device.host_path(remote)
        error = None
        try:
            os.makedirs(os.path.dirname(target), exist_ok=True)
            handle = os.open(target, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        except OSError as failure:
            error, handle = failure.strerror or str(failure), None
        mtime = self._receive_file(handle)
        if handle is not None:
            os.close(handle)
            try:
                os.chmod(target, stat.S_IMODE(int(mode_text)) or 0o644)
                os.utime(target, (mtime, mtime))
            except (OSError, ValueError) as failure:
                error = str(failure)
        if error is None:
            self.stream.write(_ID_LEN.pack(b"OKAY", 0))
        else:
            self._fail(f"couldn't create file: {error}")

    def _receive_file(self, handle):
        """Reads DATA chunks up to DONE (whose length field is the mtime)."""
        while True:
            request, length = _ID_LEN.unpack(self.stream.read_exact(8))
            if request == b"DONE":
                return length
            if request != b"DATA":
                raise ValueError("unexpected request inside SEND")
            data = self.stream.read_exact(length)
            if handle is not None:
                os.write(handle, data)

    def _recv(self, remote):
        try:
            source = open(self.device.host_path(remote), "rb")
        except OSError as failure:
            self._fail(failure.strerror or str(failure))
            return
        with source:
            batch = bytearray()
            while True:
                data = source.read(SYNC_DATA_MAX)
                if not data:
                    break
                batch += _ID_LEN.pack(b"DATA", len(data)) + data
                if len(batch) >= 4 * SYNC_DATA_MAX:
                    self.stream.write(bytes(batch))
                    batch.clear()
            batch += _ID_LEN.pack(b"DONE", 0)
            self.stream.write(bytes(batch))
