#!/usr/bin/python3
"""A proxy for tests that only tunnels: HTTP CONNECT and SOCKS 5 (names resolved here) on one
loopback port. Each tunnel it opens is logged as one line "KIND HOST:PORT".

With --outward-netns, it listens in the namespace it was started in but opens every tunnel from
the named network namespace, so that a client can reach a server there only through the proxy.
With --login USER:PASSWORD, a CONNECT without that Basic login gets 407, logged as
"REFUSED HOST:PORT"; SOCKS 5 asks for no login.

--port listens on that port instead of a free one. The first line on standard output is
"PORT n". Stop it with a signal."""

import argparse
import base64
import ctypes
import os
import socket
import struct
import threading

CLONE_NEWNET = 0x40000000


def enter_network_namespace(path):
    libc = ctypes.CDLL(None, use_errno=True)
    fd = os.open(path, os.O_RDONLY)
    try:
        if libc.setns(fd, CLONE_NEWNET) != 0:
            raise OSError(ctypes.get_errno(), "setns " + path)
    finally:
        os.close(fd)


def read_exactly(conn, size):
    data = b""
    while len(data) < size:
        chunk = conn.recv(size - len(data))
        if not chunk:
            raise ConnectionError("closed early")
        data += chunk
    return data


def read_head(conn):
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = conn.recv(1)
        if not chunk:
            raise ConnectionError("closed early")
        head += chunk
    return head.decode("latin-1")


def pump(source, target):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            target.sendall(data)
    except OSError:
        pass
    finally:
        try:
            target.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def tunnel(client, host, port, log, kind, reply_ok, reply_failed):
    try:
        upstream = socket.create_connection((host, port), timeout=10)
    except OSError:
        client.sendall(reply_failed)
        return
    upstream.settimeout(None)
    log(f"{kind} {host}:{port}")
    client.sendall(reply_ok)
    other = threading.Thread(target=pump, args=(upstream, client), daemon=True)
    other.start()
    pump(client, upstream)
    other.join()
    upstream.close()


def has_login(head, login):
    expected = "basic " + base64.b64encode(login.encode()).decode()
    for line in head.split("\r\n")[1:]:
        name, _, value = line.partition(":")
        if name.strip().lower() == "proxy-authorization" and value.strip().lower() == expected.lower():
            return True
    return False


def serve_connect(client, log, login):
    # A client that was asked for the login may send it on the same connection.
    while True:
        head = read_head(client)
        request_line = head.split("\r\n", 1)[0]
        method, target, _ = request_line.split(" ", 2)
        if method != "CONNECT":
            client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
            return
        if not login or has_login(head, login):
            break
        log(f"REFUSED {target}")
        client.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                       b"Proxy-Authenticate: Basic realm=\"Testproxy\"\r\n"
                       b"Content-Length: 0\r\n\r\n")
    host, _, port = target.rpartition(":")
    tunnel(client, host.strip("[]"), int(port), log, "CONNECT",
           b"HTTP/1.1 200 Connection established\r\n\r\n",
           b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")


def serve_socks5(client, log):
    methods = read_exactly(client, 1)[0]
    read_exactly(client, methods)
    client.sendall(b"\x05\x00")
    _, command, _, address_type = read_exactly(client, 4)
    if address_type == 1:
        host = socket.inet_ntop(socket.AF_INET, read_exactly(client, 4))
    elif address_type == 4:
        host = socket.inet_ntop(socket.AF_INET6, read_exactly(client, 16))
    else:
        host = read_exactly(client, read_exactly(client, 1)[0]).decode("idna")
    port = struct.unpack("!H", read_exactly(client, 2))[0]
    bound = b"\x00\x01" + bytes(4) + bytes(2)
    if command != 1:
        client.sendall(b"\x05\x07" + bound)
        return
    tunnel(client, host, port, log, "SOCKS5", b"\x05\x00" + bound, b"\x05\x05" + bound)


def serve(client, log, login):
    try:
        first = client.recv(1, socket.MSG_PEEK)
        if first == b"\x05":
            client.recv(1)
            serve_socks5(client, log)
        elif first:
            serve_connect(client, log, login)
    except (OSError, ValueError, ConnectionError):
        pass
    finally:
        client.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--outward-netns")
    parser.add_argument("--login")
    parser.add_argument("--port", type=int, default=0)
    options = parser.parse_args()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", options.port))
    listener.listen(16)
    # Threads started from here on open their connections in the outward namespace too.
    if options.outward_netns:
        enter_network_namespace(options.outward_netns)

    lock = threading.Lock()

    def log(line):
        with lock, open(options.log, "a", encoding="utf-8") as f:
            f.write(line + "\n")

    print(f"PORT {listener.getsockname()[1]}", flush=True)
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve, args=(client, log, options.login), daemon=True).start()


if __name__ == "__main__":
    main()
