#!/usr/bin/env python3
"""Stands in for the system journal's socket and writes one line per message it receives.

    journal_listener.py SOCKET_PATH

Each line: the wall-clock time of arrival (seconds, as bash's $EPOCHREALTIME), the sender's PID,
its SYSLOG_IDENTIFIER and its MESSAGE. WebKit sends its release log there; `startup.sh` reads the
moment a page finished loading from it. Stops on SIGTERM.
"""
import os
import signal
import socket
import struct
import sys
import time


def fields(datagram):
    """The fields of one message in the journal's native format."""
    found = {}
    rest = datagram
    while rest:
        line_end = rest.find(b"\n")
        if line_end < 0:
            break
        line = rest[:line_end]
        if b"=" in line:
            key, _, value = line.partition(b"=")
            rest = rest[line_end + 1:]
        else:  # a value that may hold line feeds: its length, then the bytes, then a line feed
            key = line
            (length,) = struct.unpack("<Q", rest[line_end + 1:line_end + 9])
            value = rest[line_end + 9:line_end + 9 + length]
            rest = rest[line_end + 9 + length + 1:]
        found[key.decode(errors="replace")] = value.decode(errors="replace")
    return found


def main():
    path = sys.argv[1]
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_PASSCRED, 1)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4 << 20)
    if os.path.exists(path):
        os.unlink(path)
    listener.bind(path)
    credentials_size = struct.calcsize("3i")
    while True:
        datagram, ancillary, _, _ = listener.recvmsg(1 << 17, socket.CMSG_SPACE(credentials_size))
        arrived = time.time()
        pid = 0
        for level, kind, data in ancillary:
            if level == socket.SOL_SOCKET and kind == socket.SCM_CREDENTIALS:
                pid = struct.unpack("3i", data[:credentials_size])[0]
        message = fields(datagram)
        text = message.get("MESSAGE", "").replace("\n", " ")
        print(f"{arrived:.6f} {pid} {message.get('SYSLOG_IDENTIFIER', '-')} {text}", flush=True)


if __name__ == "__main__":
    main()
