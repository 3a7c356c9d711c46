#!/usr/bin/env python3
"""Serves the built site on 127.0.0.1 for playing and testing: scripts/web --serve.

usage: serve.py SITE_DIR PORT [LOG_FILE]
Only loopback is listened on. With LOG_FILE, each request is appended to it
as "PATH STATUS" (the browser test checks what a first visit downloads). Each file is sent with its web type
(application/wasm for the module, so browsers compile it while it arrives).
"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
        ".data": "application/octet-stream",
    }

    def end_headers(self):
        # The service worker decides what is cached; the server keeps nothing stale.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    log_file = None

    def log_request(self, code="-", size="-"):
        if self.log_file:
            with open(self.log_file, "a", encoding="utf-8") as f:
                f.write(f"{self.path} {int(code)}\n")

    def log_message(self, fmt, *args):
        pass


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    site, port = sys.argv[1], int(sys.argv[2])
    if len(sys.argv) == 4:
        Handler.log_file = sys.argv[3]
    handler = functools.partial(Handler, directory=site)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as httpd:
        httpd.serve_forever()


if __name__ == "__main__":
    main()
