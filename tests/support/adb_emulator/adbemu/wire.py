"""The 24-byte message header of the adb transport and reading whole messages."""
import struct

A_CNXN = 0x4E584E43
A_AUTH = 0x48545541
A_OPEN = 0x4E45504F
A_OKAY = 0x59414B4F
A_WRTE = 0x45545257
A_CLSE = 0x45534C43

AUTH_TOKEN = 1
AUTH_SIGNATURE = 2
AUTH_RSAPUBLICKEY = 3

# Version 0x01000001 peers do not verify the checksum; it is filled anyway.
PROTOCOL_VERSION = 0x01000001
DEVICE_MAX_PAYLOAD = 256 * 1024

_HEADER = struct.Struct("<6I")
HEADER_SIZE = _HEADER.size


class PeerClosed(Exception):
    pass


def encode(command, arg0, arg1, payload=b""):
    checksum = sum(payload) & 0xFFFFFFFF
    header = _HEADER.pack(command, arg0, arg1, len(payload), checksum, command ^ 0xFFFFFFFF)
    return header + payload


def recv_exact(sock, count):
    chunks = []
    while count > 0:
        chunk = sock.recv(min(count, 1 << 20))
        if not chunk:
            raise PeerClosed()
        chunks.append(chunk)
        count -= len(chunk)
    return b"".join(chunks)


def read_message(sock):
    command, arg0, arg1, length, _checksum, magic = _HEADER.unpack(recv_exact(sock, HEADER_SIZE))
    if magic != command ^ 0xFFFFFFFF:
        raise PeerClosed()
    payload = recv_exact(sock, length) if length else b""
    return command, arg0, arg1, payload


def command_name(command):
    return struct.pack("<I", command).decode("ascii", "replace")
