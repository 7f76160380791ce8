#!/usr/bin/python3
"""Serves the built site as a static host should: the precompressed copy
beside each file (NAME.br, NAME.gz) when the browser takes it, the right
types, and caching that never mixes two builds.

    serve.py SITE_DIR [PORT] [--bind ADDRESS]

Every answer carries an ETag (the file's size and time) and "no-cache": a
browser keeps the files but asks each time whether they changed, and gets
a 304 when they have not.  The file names carry no version, so a longer
lifetime could leave a browser with the new velmora.js and the old
velmora.wasm; the service worker keeps the site for play without a
network in any case.
"""
import argparse
import email.utils
import http.server
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".ogg": "audio/ogg",
    ".png": "image/png",
}
# Preferred first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The content codings the browser accepts (q=0 refuses one)."""
    out = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            k, _, v = p.strip().partition("=")
            if k == "q":
                try:
                    q = float(v)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            out.add(name.strip().lower())
    return out


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "velmora-serve"
    root = "."

    def log_message(self, fmt, *args):
        if self.server.verbose:
            super().log_message(fmt, *args)

    def find(self):
        """The file asked for, inside the site; None when there is none."""
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        parts = [p for p in path.split("/") if p]
        if any(p in (".", "..") or "\\" in p or "\0" in p for p in parts):
            return None
        # Percent escapes are not used by the site's names: none is decoded.
        name = os.path.join(self.root, *parts) if parts else self.root
        if os.path.isdir(name):
            name = os.path.join(name, "index.html")
        real = os.path.realpath(name)
        if not real.startswith(os.path.realpath(self.root) + os.sep) or not os.path.isfile(real):
            return None
        return real

    def do_HEAD(self):
        self.answer(False)

    def do_GET(self):
        self.answer(True)

    def answer(self, body):
        name = self.find()
        if not name or name.endswith((".br", ".gz")):
            self.send_error(404)
            return
        ext = os.path.splitext(name)[1]
        send, coding = name, None
        take = accepted(self.headers.get("Accept-Encoding"))
        for enc, suffix in ENCODINGS:
            if enc in take and os.path.isfile(name + suffix):
                send, coding = name + suffix, enc
                break
        st = os.stat(send)
        tag = '"%x-%x%s"' % (st.st_size, int(st.st_mtime_ns // 1000), "-" + coding if coding else "")
        if tag in [t.strip() for t in (self.headers.get("If-None-Match") or "").split(",")]:
            self.send_response(304)
            self.send_header("ETag", tag)
            self.send_header("Cache-Control", "no-cache")
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("Content-Length", str(st.st_size))
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.end_headers()
        if body:
            with open(send, "rb") as f:
                while chunk := f.read(1 << 16):
                    self.wfile.write(chunk)


def main():
    ap = argparse.ArgumentParser(description="Serves the built site with its precompressed files.")
    ap.add_argument("site")
    ap.add_argument("port", nargs="?", type=int, default=8080)
    ap.add_argument("--bind", default="127.0.0.1")
    ap.add_argument("--verbose", action="store_true", help="a line for every request")
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        sys.exit(f"serve.py: {args.site} holds no site (./web.sh build makes it)")
    Handler.root = os.path.abspath(args.site)
    server = http.server.ThreadingHTTPServer((args.bind, args.port), Handler)
    server.verbose = args.verbose
    print(f"serving {args.site} on http://{args.bind}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
