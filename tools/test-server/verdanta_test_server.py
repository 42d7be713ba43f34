#!/usr/bin/python3
"""A Verdanta server for tests: HTTPS on a loopback port, an instance answer that a JSON file
switches while the server runs, pages for window tests, and misbehaviour on demand.

Standard library only, so that it runs on any Debian python3. See README.md beside this file."""

import argparse
import html
import json
import math
import os
import select
import socket
import socketserver
import ssl
import struct
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler

DEFAULT_ANSWER = {
    "product": "verdanta",
    "protocol": 1,
    "instanceId": "0123456789abcdef0123456789abcdef",
    "name": "Testserver",
    "version": "1.0.0",
}

# How long a connection that the server keeps open on purpose may live at most, so that no test
# can leave a thread behind for longer than a test run.
HOLD_LIMIT_SECONDS = 120


class Settings:
    """The behaviour file, read again for every request: tests change it while the server runs."""

    def __init__(self, path):
        self.path = path

    def current(self):
        if not self.path:
            return {}
        try:
            with open(self.path, encoding="utf-8") as f:
                value = json.load(f)
        except FileNotFoundError:
            return {}
        return value if isinstance(value, dict) else {}


class RequestLog:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def write(self, entry):
        if not self.path:
            return
        line = json.dumps(entry, ensure_ascii=False) + "\n"
        with self.lock, open(self.path, "a", encoding="utf-8") as f:
            f.write(line)


def instance_body(config):
    if "body" in config:
        body = config["body"].encode("utf-8")
    else:
        answer = dict(DEFAULT_ANSWER)
        answer.update(config.get("answer", {}))
        for name in config.get("omit", []):
            answer.pop(name, None)
        body = json.dumps(answer, ensure_ascii=False).encode("utf-8")
    pad_to = config.get("padTo")
    if pad_to is not None:
        if len(body) > pad_to:
            raise ValueError("padTo is shorter than the body")
        body += b" " * (pad_to - len(body))
    return body


def page(title, body):
    return (
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>%s</title></head>"
        "<body>%s</body></html>" % (html.escape(title), body)
    ).encode("utf-8")


ATTACHMENT = b"Bericht vom Server\n"


def tone_wav(seconds=2, rate=8000):
    """A quiet 440 Hz tone as 8-bit mono WAV, made here so that no binary file is kept."""
    samples = bytes(128 + int(20 * math.sin(2 * math.pi * 440 * i / rate)) for i in range(seconds * rate))
    header = b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt "
    header += struct.pack("<IHHIIHH", 16, 1, 1, rate, rate, 1, 8)
    return header + b"data" + struct.pack("<I", len(samples)) + samples


TONE = tone_wav()
PLAIN = "Notiz vom Server\n".encode("utf-8")

# Every way a page starts a download: an attachment, a link with a download attribute, and
# links to data: and blob: addresses. A message with a link's id clicks it, so that a test can
# reach into a frame of another origin.
DOWNLOAD_LINKS = (
    "<a id=\"attachment\" href=\"/attachment\">Anhang</a> "
    "<a id=\"named\" download=\"Notiz.txt\" href=\"/plain\">Notiz</a> "
    "<a id=\"data\" download=\"Daten.txt\" href=\"data:text/plain,Daten\">Daten</a> "
    "<a id=\"blob\" download=\"Blob.txt\">Blob</a> "
    "<a id=\"slow\" href=\"/slow-attachment\">Langsam</a>"
    "<script>document.getElementById('blob').href = URL.createObjectURL(new Blob(['Blob']));"
    "addEventListener('message', (e) => document.getElementById(e.data).click());</script>"
)
# The page's title says whether it is fullscreen; #full asks for it.
FULLSCREEN = (
    "<button id=\"full\" style=\"width:100%;height:200px\">Vollbild</button><script>"
    "const full = document.getElementById('full');"
    "full.onclick = () => document.documentElement.requestFullscreen()"
    ".catch((e) => { document.title = 'abgelehnt'; });"
    "document.onfullscreenchange = () => {"
    "document.title = document.fullscreenElement ? 'Vollbild' : 'kein Vollbild'; };</script>"
)
# Permission requests, then queries; the title collects the answers.
PERMISSIONS = (
    "<script>async function ask() {"
    "const answers = [await Notification.requestPermission()];"
    "answers.push(await new Promise((done) => navigator.geolocation.getCurrentPosition("
    "() => done('position'), (e) => done('geolocation error ' + e.code))));"
    "for (const name of ['geolocation', 'notifications', 'camera', 'microphone']) {"
    "try { answers.push(name + '=' + (await navigator.permissions.query({ name })).state); }"
    "catch (e) { answers.push(name + '=' + e.name); } }"
    "document.title = answers.join(' '); }</script>"
)
DOWNLOAD_PAGES = {
    "/downloads": DOWNLOAD_LINKS,
    "/downloads-framed": DOWNLOAD_LINKS
    + "<iframe id=\"frame\" src=\"FOREIGN/download-frame\"></iframe>",
    "/download-frame": DOWNLOAD_LINKS,
    "/fullscreen": FULLSCREEN,
    "/permissions": PERMISSIONS,
    # A foreign frame that the page lets use location, camera and microphone asks for
    # notifications, the location and the camera when told to; the page's title shows the answers.
    # The page's own ask() runs beside it.
    "/permissions-framed": PERMISSIONS
    + "<iframe id=\"frame\" allow=\"geolocation; camera; microphone\" "
    "src=\"FOREIGN/permission-frame\"></iframe><script>"
    "addEventListener('message', (e) => { document.title = 'Rahmen: ' + e.data; });</script>",
    "/permission-frame": "<script>addEventListener('message', async () => {"
    "const answers = [await Notification.requestPermission()];"
    "answers.push(await new Promise((done) => navigator.geolocation.getCurrentPosition("
    "() => done('position'), (e) => done('geolocation error ' + e.code))));"
    "answers.push(await (navigator.mediaDevices ? navigator.mediaDevices.getUserMedia({ video: true })"
    ".then(() => 'camera', (e) => 'camera ' + e.name) : 'camera unavailable'));"
    "parent.postMessage(answers.join(' '), '*'); });</script>",
    # A frame that opens a window when told to: {blank: true} an about:blank one that it writes
    # its own content into, {address} one of that address. The page's title says what came of it.
    "/opening-framed": "<iframe id=\"frame\" src=\"FOREIGN/opening-frame\"></iframe><script>"
    "addEventListener('message', (e) => { document.title = 'Rahmen: ' + e.data; });</script>",
    "/opening-frame": "<script>addEventListener('message', (e) => {"
    "const opened = window.open(e.data.blank ? 'about:blank' : e.data.address);"
    "if (opened && e.data.blank) { opened.document.write("
    "'<title>Fremde Anmeldung</title><form><input type=password></form>'); }"
    "parent.postMessage(opened ? 'offen' : 'zu', '*'); });</script>",
    # One click that asks for five windows.
    "/popup-burst": "<button id=\"burst\" onclick=\"for (let i = 0; i < 5; i++) "
    "window.open('/find?' + i)\">fünf</button>",
    # A frame whose server asks for credentials, and one of the server itself.
    "/auth-framed": "<iframe id=\"frame\" src=\"FOREIGN/needs-auth\"></iframe>",
    "/auth-framed-same": "<iframe id=\"frame\" src=\"/needs-auth\"></iframe>",
    # Forms that post a secret to another origin and to the server itself.
    "/form-post": "<form id=\"foreign\" method=\"post\" action=\"FOREIGN/form-target\">"
    "<input name=\"geheim\" value=\"fremd\"></form>"
    "<form id=\"same\" method=\"post\" action=\"/form-target\">"
    "<input name=\"geheim\" value=\"eigen\"></form>",
    # The title follows the audio's time once #audio plays.
    "/audio": "<audio id=\"audio\" src=\"/tone.wav\"></audio><script>"
    "const audio = document.getElementById('audio');"
    "audio.ontimeupdate = () => { document.title = 'Zeit ' + audio.currentTime.toFixed(2); };"
    "audio.onerror = () => { document.title = 'Fehler ' + audio.error.code; };</script>",
    # Players of the tone: bare, looping, and looping with controls.
    "/players": "<video id=\"bare\" src=\"/tone.wav\" width=\"200\" height=\"100\"></video>"
    "<video id=\"looping\" src=\"/tone.wav\" width=\"200\" height=\"100\" loop></video>"
    "<video id=\"both\" src=\"/tone.wav\" width=\"200\" height=\"100\" controls loop></video>",
    # Three matches for a search that ignores case.
    "/find": "<p id=\"text\">Apfel, Birne, apfel und APFEL</p>",
    # A page with its own search, print and reload keys, which it takes from the window; it
    # also tries to keep Ctrl+W. The title lists the keys it saw.
    "/own-keys": "<p>Apfel</p><script>const seen = [];"
    "addEventListener('keydown', (e) => { if (!e.ctrlKey && e.key !== 'F5') return;"
    "e.preventDefault(); seen.push(e.key); document.title = seen.join(' '); });</script>",
    # A page that keeps its web process busy for a while: 20,000 table rows, laid out, restyled.
    "/heavy": "<table id=\"rows\"></table><script>"
    "const rows = [];"
    "for (let i = 0; i < 20000; i++) rows.push('<tr><td>' + i + '</td><td>Zeile ' + i + '</td></tr>');"
    "document.getElementById('rows').innerHTML = rows.join('');"
    "for (let i = 0; i < 20; i++) {"
    "document.body.style.fontSize = (12 + i % 3) + 'px'; document.body.offsetHeight; }"
    "document.title = 'schwer';</script>",
}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VerdantaTestServer"
    sys_version = ""

    def log_message(self, *args):
        pass

    def version_string(self):
        return self.server_version

    def do_GET(self):
        config = self.server.settings.current()
        self.log_request_line()
        if config.get("unavailable"):
            self.send_body(503, b"unavailable", "text/plain")
        elif self.path == "/api/instance":
            self.instance(config)
        else:
            self.pages(config)

    def log_request_line(self):
        self.server.log.write(
            {
                "method": self.command,
                "target": self.path,
                "version": self.request_version,
                "headers": [[k, v] for k, v in self.headers.items()],
            }
        )

    def do_POST(self):
        """Logged like a GET; /form-target answers with a page, everything else with 404."""
        self.log_request_line()
        length = int(self.headers.get("Content-Length") or 0)
        self.rfile.read(min(length, 1 << 20))
        if self.path == "/form-target":
            self.send_body(200, page("Angekommen", "<p>Angekommen</p>"), "text/html; charset=utf-8")
        else:
            self.send_body(404, b"not found", "text/plain")

    def instance(self, config):
        behaviour = config.get("behaviour", "normal")
        status = config.get("status", 200)
        if behaviour == "silent":
            self.hold()
            return
        if behaviour == "huge":
            self.send_huge(status, config.get("size", 1 << 26))
            return
        body = instance_body(config)
        extra = dict(config.get("headers", {}))
        if "location" in config:
            extra["Location"] = config["location"]
        if behaviour == "stall-body":
            self.send_head(status, "application/json", len(body), extra)
            self.hold()
        elif behaviour == "close-mid-body":
            self.send_head(status, "application/json", len(body) + 1000, extra)
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_now()
        else:
            self.send_body(status, body, config.get("contentType", "application/json"), extra)

    def pages(self, config):
        foreign = config.get("foreignOrigin", self.server.foreign_origin)
        if self.path == "/":
            seen = self.headers.get("Cookie", "")
            self.send_body(
                200,
                page("Start", "<p>Angemeldet</p><p id=\"cookie\">%s</p>" % html.escape(seen)),
                "text/html; charset=utf-8",
                {"Set-Cookie": "verdanta-test=%d; Path=/; Secure; SameSite=Lax" % time.time_ns()},
            )
        elif self.path == "/links":
            body = (
                "<a id=\"foreign\" href=\"%s/\">fremd</a> "
                "<a id=\"same\" href=\"/\">gleich</a> "
                "<a id=\"mail\" href=\"mailto:team@server.example\">Mail</a> "
                "<a id=\"file\" href=\"file:///etc/hostname\">Datei</a>" % html.escape(foreign)
            )
            self.send_body(200, page("Links", body), "text/html; charset=utf-8")
        elif self.path == "/iframe":
            body = "<p>Rahmen</p><iframe id=\"frame\" src=\"%s/frame\"></iframe>" % html.escape(
                foreign
            )
            self.send_body(200, page("Iframe", body), "text/html; charset=utf-8")
        elif self.path == "/frame":
            body = "<a id=\"inside\" href=\"/\">im Rahmen</a>"
            self.send_body(200, page("Frame", body), "text/html; charset=utf-8")
        elif self.path == "/needs-auth":
            self.send_body(
                401,
                page("Anmeldung nötig", "<p>Anmeldung nötig</p>"),
                "text/html; charset=utf-8",
                {"WWW-Authenticate": "Basic realm=\"Bitte hier das Kennwort eingeben\""},
            )
        elif self.path == "/redirect":
            # A same-origin address that leads elsewhere, as a link shortener would.
            self.send_body(302, b"", "text/plain", {"Location": foreign + "/"})
        elif self.path == "/no-click":
            # Without any click: hidden frames and a script loop try the mail and telephone
            # programs, then the page tries to leave for the foreign origin.
            body = (
                "<iframe hidden src=\"mailto:frame@other.example\"></iframe>"
                "<iframe hidden src=\"tel:+49301234\"></iframe>"
                "<script>let n = 0; const loop = setInterval(() => { n += 1;"
                " location.href = n %% 2 ? 'mailto:loop@other.example' : 'tel:+49309876';"
                " if (n === 20) { clearInterval(loop); location.href = %s; } }, 50);</script>"
                % json.dumps(foreign + "/")
            )
            self.send_body(200, page("Ohne Klick", body), "text/html; charset=utf-8")
        elif self.path == "/popup":
            body = (
                "<button id=\"same\" onclick=\"window.open('/')\">gleich</button> "
                "<button id=\"foreign\" onclick=\"window.open('%s/')\">fremd</button>"
                % html.escape(json.dumps(foreign)[1:-1])
            )
            self.send_body(200, page("Popup", body), "text/html; charset=utf-8")
        elif self.path in DOWNLOAD_PAGES:
            body = DOWNLOAD_PAGES[self.path].replace("FOREIGN", html.escape(foreign))
            self.send_body(200, page(self.path, body), "text/html; charset=utf-8")
        elif self.path == "/attachment":
            self.send_body(
                200,
                ATTACHMENT,
                "application/octet-stream",
                {"Content-Disposition": "attachment; filename=\"../Bericht.txt\""},
            )
        elif self.path == "/slow-attachment":
            # Half of the file at once, then nothing: a download that stays under way until the
            # client gives up.
            self.send_head(
                200,
                "application/octet-stream",
                200000,
                {"Content-Disposition": "attachment; filename=\"Langsam.bin\""},
            )
            self.wfile.write(b"x" * 100000)
            self.wfile.flush()
            self.hold()
        elif self.path == "/tone.wav":
            self.send_body(200, TONE, "audio/wav")
        elif self.path == "/plain":
            self.send_body(200, PLAIN, "text/plain; charset=utf-8")
        else:
            self.send_body(404, b"not found", "text/plain")

    def send_head(self, status, content_type, length, extra=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if length is not None:
            self.send_header("Content-Length", str(length))
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.flush()

    def send_body(self, status, body, content_type, extra=None):
        self.send_head(status, content_type, len(body), extra)
        self.wfile.write(body)
        self.wfile.flush()
        self.close_connection = True

    def send_huge(self, status, size):
        """A body of `size` bytes in chunked coding; the log says how much the client took."""
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Transfer-Encoding", "chunked")
        self.send_header("Connection", "close")
        self.end_headers()
        sent = 0
        piece = b"x" * 4096
        try:
            while sent < size:
                part = piece[: min(len(piece), size - sent)]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
                self.wfile.flush()
                sent += len(part)
            self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
            self.server.log.write({"event": "body-sent", "bytes": sent, "complete": True})
        except OSError:
            self.server.log.write({"event": "body-sent", "bytes": sent, "complete": False})
        self.close_connection = True

    def hold(self):
        """Keeps the connection open without a word until the client gives up."""
        sock = self.connection
        deadline = time.monotonic() + HOLD_LIMIT_SECONDS
        while time.monotonic() < deadline:
            readable, _, _ = select.select([sock], [], [], 0.5)
            if readable:
                try:
                    if not sock.recv(4096):
                        break
                except (OSError, ssl.SSLError):
                    break
        self.close_connection = True

    def close_now(self):
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, context, settings, log, foreign_origin):
        super().__init__(address, Handler)
        self.context = context
        self.settings = settings
        self.log = log
        self.foreign_origin = foreign_origin

    def finish_request(self, request, client_address):
        # The handshake runs on the connection's own thread, so a client that stalls in it
        # blocks nobody else.
        request.settimeout(30)
        try:
            tls = self.context.wrap_socket(request, server_side=True)
        except (OSError, ssl.SSLError):
            return
        tls.settimeout(None)
        try:
            Handler(tls, client_address, self)
        except (OSError, ssl.SSLError):
            pass
        finally:
            tls.close()


def exit_when_stdin_closes():
    while sys.stdin.buffer.read(4096):
        pass
    os._exit(0)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--cert", required=True, help="PEM certificate chain of the server")
    parser.add_argument("--key", required=True, help="PEM private key of the server")
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--bind", default="127.0.0.1", help="loopback address to listen on")
    parser.add_argument("--config", help="JSON behaviour file, read again for every request")
    parser.add_argument("--log", help="file that gets one JSON line per request")
    parser.add_argument("--foreign-origin", help="origin of the foreign links and frames")
    parser.add_argument(
        "--require-client-certificate",
        metavar="CA_FILE",
        help="refuse every client without a certificate signed by this CA",
    )
    parser.add_argument(
        "--exit-with-stdin",
        action="store_true",
        help="stop when standard input closes, so that a crashed test leaves no server behind",
    )
    args = parser.parse_args()

    if args.exit_with_stdin:
        threading.Thread(target=exit_when_stdin_closes, daemon=True).start()

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    if args.require_client_certificate:
        context.verify_mode = ssl.CERT_REQUIRED
        context.load_verify_locations(args.require_client_certificate)
    server = Server(
        (args.bind, args.port), context, Settings(args.config), RequestLog(args.log), ""
    )
    port = server.server_address[1]
    server.foreign_origin = args.foreign_origin or "https://other.example:%d" % port
    print("PORT %d" % port, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
