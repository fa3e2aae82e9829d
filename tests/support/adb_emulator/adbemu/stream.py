"""One open stream of a connection: flow-controlled writes and buffered reads."""
import threading

from . import wire


class StreamClosed(Exception):
    pass


class Stream:
    """The device end of one stream.

    The peer must acknowledge each WRTE with OKAY before the next one is sent,
    so write() waits for that acknowledgement chunk by chunk. Data the peer
    writes is buffered for read()/read_exact(); the peer never half-closes a
    stream, so reading ends only when it closes the stream as a whole.
    """

    def __init__(self, connection, local_id, remote_id):
        self.connection = connection
        self.local_id = local_id
        self.remote_id = remote_id
        self._acked = threading.Event()
        self._write_lock = threading.Lock()
        self._input = bytearray()
        self._input_ready = threading.Condition()
        self.closed = False
        self.on_close = None

    # Messages from the peer, called by the connection's reader thread.
    def peer_acknowledged(self):
        self._acked.set()

    def peer_wrote(self, payload):
        with self._input_ready:
            self._input.extend(payload)
            self._input_ready.notify_all()

    def peer_closed(self):
        with self._input_ready:
            self.closed = True
            self._input_ready.notify_all()
        self._acked.set()
        if self.on_close is not None:
            self.on_close()

    # The service's side.
    def write(self, data):
        limit = self.connection.max_payload
        with self._write_lock:
            for start in range(0, len(data), limit):
                if self.closed:
                    raise StreamClosed()
                self._acked.clear()
                self.connection.send(wire.A_WRTE, self.local_id, self.remote_id, bytes(data[start:start + limit]))
                self._acked.wait()
                if self.closed:
                    raise StreamClosed()

    def read(self):
        """Whatever has arrived, waiting for at least one byte; b"" once closed."""
        with self._input_ready:
            while not self._input and not self.closed:
                self._input_ready.wait()
            data = bytes(self._input)
            self._input.clear()
            return data

    def read_exact(self, count):
        with self._input_ready:
            while len(self._input) < count and not self.closed:
                self._input_ready.wait()
            if len(self._input) < count:
                raise StreamClosed()
            data = bytes(self._input[:count])
            del self._input[:count]
            return data

    def close(self):
        """Closes the stream from the device side (once)."""
        with self._input_ready:
            was_closed = self.closed
            self.closed = True
            self._input_ready.notify_all()
        self._acked.set()
        self.connection.forget(self)
        if not was_closed:
            self.connection.send(wire.A_CLSE, self.local_id, self.remote_id)
