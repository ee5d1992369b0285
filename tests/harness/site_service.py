#!/usr/bin/python3
"""Stand-in for the maker's web service, for the tests and the demo.

It shares no code with the control program: the packing and the message
schema are written here a second time, so a mistake that the program's
encoder and decoder would cancel out shows up as a failed exchange.

    site_service.py --store DIR [--port N] [--key HEX32] [--tls] [--proxy-auth USER:PASSWORD]

Listens on 127.0.0.1 only and prints "site_service listening on URL" once
ready (the port is also written to DIR/port).

Pages (POST; the part of the path before the page name is a list of
directives, see below):
  .../guirq, .../tositetavo.php  the request page and the relay page: the body
      is a packed SendToSiteInfo; the answer a packed SendToSiteReply.
  .../revecho.php                answers the body reversed.
Directives: "delay-MS" waits MS milliseconds before answering; "echodelay-MS"
does so on the echo page only; "noreverse" makes the echo page answer the
body unchanged.

A request that goes through this service as an HTTP proxy (absolute URL in
the request line) is handled the same way and noted as "via_proxy"; with
--proxy-auth such a request needs those credentials (407 until given).

Each accepted request is kept as DIR/requests/NNNNNN.json, with the support
request's report beside it as NNNNNN.zip; the JSON file is written last, so
the archive is there once the JSON is. Every echo request appends its path
to DIR/echo.log; a request body that does not unpack appends the reason to
DIR/rejected.log and gets status 400.

How the request page answers is read from DIR/reply.json at each request
(no file: {"mode": "number"}):
  {"mode": "number"}                     support_reply.request_number
  {"mode": "error", "text": T}           support_reply.error = T
  {"mode": "redirect", "url": U}         support_reply.redirect = U
  {"mode": "duplicate"}                  duplicated_request = true
and, with any mode: "key": HEX32 packs the answer under another key,
"status": S sends the packed answer with HTTP status S (default 200),
"raw": {"status": S, "body": B} sends B with status S, whatever the request. A request
whose request_unique_id was seen before is answered duplicated_request = true
and not kept again.
"""

import argparse
import base64
import datetime
import hashlib
import http.server
import ipaddress
import json
import os
import socketserver
import ssl
import struct
import sys
import tempfile
import threading
import time
import urllib.parse

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from google.protobuf import descriptor_pb2, descriptor_pool, json_format, message_factory

BLOCK = 16

# ---------------------------------------------------------------------------
# Messages of package pb (proto2), as (number, name, type, repeated).

_F = descriptor_pb2.FieldDescriptorProto
_SCALARS = {"uint32": _F.TYPE_UINT32, "string": _F.TYPE_STRING, "bytes": _F.TYPE_BYTES, "bool": _F.TYPE_BOOL}

MESSAGES = {
    "Versions": [(1, "gui_version", "uint32"), (2, "core_version", "string"), (3, "build_string", "string"),
                 (4, "build_string_update", "string")],
    "SupportRequest": [(1, "support_email", "string"), (2, "request_type", "string"), (3, "from_email", "string"),
                       (4, "description", "string"), (5, "report", "bytes"), (6, "subject", "string"),
                       (7, "win_version", "string"), (9, "request_type_code", "uint32"),
                       (10, "request_flags", "uint32")],
    "SupportReply": [(1, "request_number", "string"), (2, "redirect", "string"), (3, "error", "string")],
    "Ping": [(1, "data", "string")],
    "Pong": [(1, "data", "string")],
    "UpdateInfo": [(1, "gui_version", "uint32"), (2, "core_version", "string"), (3, "build_string", "string"),
                   (4, "version_info", "string"), (6, "download_link", "string")],
    "WinUpdateRequest": [(1, "win_maj_ver", "uint32"), (2, "win_min_ver", "uint32"), (3, "win_build", "uint32"),
                         (4, "preliminary", "bool")],
    "WinUpdateReply": [(1, "update_link", "string"), (2, "update_error", "string"),
                       (3, "last_supported_win_ver", "string")],
    "ThanksRequest": [(1, "have_version", "uint32")],
    "ThanksReplyItem": [(1, "language", "string"), (2, "text", "string")],
    "ThanksReply": [(1, "version", "uint32"), (2, "items", "ThanksReplyItem", True)],
    "SendToSiteInfo": [(2, "terminal", "uint32"), (3, "date", "uint32"), (9, "versions", "Versions"),
                       (12, "lang", "string"), (20, "support_request", "SupportRequest"), (23, "ping", "Ping"),
                       (24, "brand", "string"), (25, "no_activity", "bool"),
                       (26, "win_update_request", "WinUpdateRequest"), (27, "get_thanks", "ThanksRequest"),
                       (31, "request_unique_id", "string")],
    "SendToSiteReply": [(5, "update_info", "UpdateInfo"), (8, "date", "uint32"), (10, "debug_str", "string"),
                        (18, "support_reply", "SupportReply"), (22, "pong", "Pong"),
                        (23, "win_update_reply", "WinUpdateReply"), (24, "white_list_urls", "string", True),
                        (25, "wiki_langs", "string"), (26, "thanks_data", "ThanksReply"),
                        (31, "duplicated_request", "bool")],
}


def _message_classes():
    file_proto = descriptor_pb2.FileDescriptorProto(name="site_service_pb.proto", package="pb", syntax="proto2")
    for name, fields in MESSAGES.items():
        message = file_proto.message_type.add(name=name)
        for field in fields:
            number, field_name, kind = field[:3]
            repeated = len(field) > 3 and field[3]
            added = message.field.add(name=field_name, number=number,
                                      label=_F.LABEL_REPEATED if repeated else _F.LABEL_OPTIONAL)
            if kind in _SCALARS:
                added.type = _SCALARS[kind]
            else:
                added.type = _F.TYPE_MESSAGE
                added.type_name = ".pb." + kind
    pool = descriptor_pool.DescriptorPool()
    pool.Add(file_proto)
    factory = message_factory.MessageFactory(pool)
    return {name: factory.GetPrototype(pool.FindMessageTypeByName("pb." + name)) for name in MESSAGES}


CLASSES = _message_classes()
SendToSiteInfo = CLASSES["SendToSiteInfo"]
SendToSiteReply = CLASSES["SendToSiteReply"]

# ---------------------------------------------------------------------------
# The packing.


class PackingError(Exception):
    pass


def _cbc(key, iv, data, encrypting):
    cipher = Cipher(algorithms.AES(key), modes.CBC(iv))
    worker = cipher.encryptor() if encrypting else cipher.decryptor()
    return worker.update(data) + worker.finalize()


def _pad(data):
    count = BLOCK - len(data) % BLOCK
    return data + bytes([count]) * count


def _unpad(data):
    # Strict here: the program pads every message properly.
    if not data or not 1 <= data[-1] <= BLOCK or data[-data[-1]:] != bytes([data[-1]]) * data[-1]:
        raise PackingError("bad padding")
    return data[:-data[-1]]


def encrypt(data, key):
    """A random first block that is also the IV, so the reader needs none."""
    first = os.urandom(BLOCK)
    return _cbc(key, first, _pad(first + data), True)


def decrypt(data, key):
    if len(data) < 2 * BLOCK or len(data) % BLOCK:
        raise PackingError("cipher text of %d bytes" % len(data))
    return _unpad(_cbc(key, data[:BLOCK], data[BLOCK:], False))


def pack(message, site_key, clock=None):
    clock = int(time.time()) if clock is None else clock
    inner_key = os.urandom(BLOCK)
    middle = encrypt(message, inner_key) + inner_key
    middle += hashlib.md5(middle).digest()
    stamp = struct.pack("<I", (clock & 0xFFFFFF) + (1 << 24))
    return (encrypt(middle, site_key[:12] + stamp) + stamp).hex()


def unpack(body, site_key):
    try:
        data = bytes.fromhex(body.decode("ascii"))
    except (UnicodeDecodeError, ValueError) as error:
        raise PackingError("not hex text: %s" % error)
    if len(data) <= 4:
        raise PackingError("too short")
    stamp = data[-4:]
    if stamp[3] != 1:
        raise PackingError("time stamp without its top byte 1")
    middle = decrypt(data[:-4], site_key[:12] + stamp)
    if len(middle) <= 2 * BLOCK or hashlib.md5(middle[:-BLOCK]).digest() != middle[-BLOCK:]:
        raise PackingError("digest does not match")
    return decrypt(middle[:-2 * BLOCK], middle[-2 * BLOCK:-BLOCK])

# ---------------------------------------------------------------------------
# The web service.


def _self_signed_context(folder):
    key = ec.generate_private_key(ec.SECP256R1())
    name = x509.Name([x509.NameAttribute(x509.oid.NameOID.COMMON_NAME, "127.0.0.1")])
    now = datetime.datetime.utcnow()
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name).public_key(key.public_key())
            .serial_number(x509.random_serial_number()).not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=1))
            .add_extension(x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]),
                           critical=False)
            .sign(key, hashes.SHA256()))
    cert_file = os.path.join(folder, "tls-cert.pem")
    key_file = os.path.join(folder, "tls-key.pem")
    with open(cert_file, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(key_file, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert_file, key_file)
    return context


class SiteService:
    def __init__(self, store, site_key, proxy_auth):
        self.store = store
        self.site_key = site_key
        self.proxy_auth = proxy_auth
        self.lock = threading.Lock()
        self.requests = os.path.join(store, "requests")
        os.makedirs(self.requests, exist_ok=True)

    def append(self, name, line):
        with self.lock, open(os.path.join(self.store, name), "a") as f:
            f.write(line + "\n")

    def reply_settings(self):
        try:
            with open(os.path.join(self.store, "reply.json")) as f:
                return json.load(f)
        except FileNotFoundError:
            return {"mode": "number"}

    def seen(self, unique_id):
        for name in os.listdir(self.requests):
            if name.endswith(".json"):
                with open(os.path.join(self.requests, name)) as f:
                    if json.load(f)["envelope"].get("request_unique_id") == unique_id:
                        return True
        return False

    def keep(self, envelope, page, via_proxy, headers, settings):
        """Stores the request; returns its number."""
        with self.lock:
            number = len([n for n in os.listdir(self.requests) if n.endswith(".json")]) + 1
            stem = os.path.join(self.requests, "%06d" % number)
            report = envelope.support_request.report if envelope.HasField("support_request") else b""
            archive = None
            if envelope.HasField("support_request") and envelope.support_request.HasField("report"):
                archive = os.path.basename(stem) + ".zip"
                with open(stem + ".zip", "wb") as f:
                    f.write(report)
            as_dict = json_format.MessageToDict(envelope, preserving_proto_field_name=True)
            as_dict.get("support_request", {}).pop("report", None)
            record = {
                "number": number,
                "page": page,
                "via_proxy": via_proxy,
                "headers": headers,
                "envelope": as_dict,
                "report_size": len(report),
                "archive": archive,
                "reply": settings,
            }
            temporary = stem + ".json.tmp"
            with open(temporary, "w") as f:
                json.dump(record, f, indent=1, sort_keys=True)
            os.replace(temporary, stem + ".json")
            return number

    def answer(self, body, page, via_proxy, headers):
        """(status, body bytes) for a request to the request or relay page."""
        settings = self.reply_settings()
        if "raw" in settings:
            return settings["raw"].get("status", 200), settings["raw"].get("body", "").encode("utf-8")
        try:
            envelope = SendToSiteInfo()
            envelope.ParseFromString(unpack(body, self.site_key))
        except Exception as error:  # anything the body does wrong is the client's fault
            self.append("rejected.log", "%s %s" % (page, error))
            return 400, b"bad request"
        reply = SendToSiteReply()
        mode = settings.get("mode", "number")
        if mode == "duplicate" or self.seen(envelope.request_unique_id):
            reply.duplicated_request = True
        else:
            number = self.keep(envelope, page, via_proxy, headers, settings)
            if mode == "error":
                reply.support_reply.error = settings.get("text", "")
            elif mode == "redirect":
                reply.support_reply.redirect = settings.get("url", "")
            else:
                reply.support_reply.request_number = "ORV-%06d" % number
        key = bytes.fromhex(settings["key"]) if "key" in settings else self.site_key
        return settings.get("status", 200), pack(reply.SerializeToString(), key).encode("ascii")


def make_handler(service):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def send(self, status, body, extra=()):
            self.send_response(status)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            for name, value in extra:
                self.send_header(name, value)
            self.end_headers()
            self.wfile.write(body)

        def proxy_allowed(self):
            if service.proxy_auth is None:
                return True
            expected = "Basic " + base64.b64encode(service.proxy_auth.encode("utf-8")).decode("ascii")
            return self.headers.get("Proxy-Authorization") == expected

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            via_proxy = self.path.startswith("http://")
            if via_proxy and not self.proxy_allowed():
                self.send(407, b"proxy credentials needed", [("Proxy-Authenticate", 'Basic realm="site"')])
                return
            path = urllib.parse.urlsplit(self.path).path
            segments = [s for s in path.split("/") if s]
            page = "/" + segments[-1] if segments else "/"
            directives = segments[:-1]
            for directive in directives:
                if directive.startswith("delay-"):
                    time.sleep(int(directive[len("delay-"):]) / 1000.0)
                elif directive.startswith("echodelay-") and page == "/revecho.php":
                    time.sleep(int(directive[len("echodelay-"):]) / 1000.0)
            if page == "/revecho.php":
                service.append("echo.log", ("proxy " if via_proxy else "") + path)
                self.send(200, body if "noreverse" in directives else body[::-1])
            elif page in ("/guirq", "/tositetavo.php"):
                headers = {name: self.headers[name] for name in ("Content-type", "Accept", "Accept-Encoding")}
                self.send(*service.answer(body, path, via_proxy, headers))
            else:
                self.send(404, b"no such page")

    return Handler


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--store", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--key", required=True, help="the site key, 32 hexadecimal digits")
    parser.add_argument("--tls", action="store_true", help="https with a self-signed certificate")
    parser.add_argument("--proxy-auth", help="USER:PASSWORD that proxied requests must carry")
    args = parser.parse_args()
    site_key = bytes.fromhex(args.key)
    if len(site_key) != 16:
        parser.error("the key must be 32 hexadecimal digits")
    os.makedirs(args.store, exist_ok=True)

    service = SiteService(args.store, site_key, args.proxy_auth)
    server = Server(("127.0.0.1", args.port), make_handler(service))
    scheme = "http"
    if args.tls:
        server.socket = _self_signed_context(args.store).wrap_socket(server.socket, server_side=True)
        scheme = "https"
    port = server.server_address[1]
    with tempfile.NamedTemporaryFile("w", dir=args.store, delete=False) as f:
        f.write("%d\n" % port)
    os.replace(f.name, os.path.join(args.store, "port"))
    print("site_service listening on %s://127.0.0.1:%d" % (scheme, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
