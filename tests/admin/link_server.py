#!/usr/bin/env python3
"""A real HTTP server on 127.0.0.1 for the link checker's tests and benchmark.

  link_server.py REQUEST_LOG

Listens on a free port and prints it on the first line of its output. Every
request it can read is appended to REQUEST_LOG as "METHOD PATH". Each path
answers as its first part says:

  /status/CODE[/REASON]  the status line "HTTP/1.0 CODE REASON" (REASON may be
                         %-escaped UTF-8; default: the usual phrase, else "Other")
  /redirect/CODE         CODE with a Location header pointing at /status/200
  /slow/SECONDS          waits, then 200
  /close                 closes the connection without answering
  /nostatus              answers bytes that are no HTTP status line
  anything else          200

Runs until SIGTERM.
"""
import http.server
import os
import signal
import sys
import threading
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "LinkServer/1"

    def parse_request(self):
        ok = super().parse_request()
        if ok:
            with open(self.server.request_log, "a", encoding="utf-8") as log:
                log.write(f"{self.command} {self.path}\n")
        return ok

    def answer(self):
        parts = [urllib.parse.unquote(p) for p in self.path.split("?")[0].split("/")[1:]]
        kind = parts[0] if parts else ""
        if kind == "close":
            self.close_connection = True
            return
        if kind == "nostatus":
            self.wfile.write(b"this is no status line\r\n\r\n")
            self.close_connection = True
            return
        if kind == "slow":
            time.sleep(float(parts[1]))
            self.reply(200, None)
            return
        if kind == "redirect":
            self.reply(int(parts[1]), None, location="/status/200")
            return
        if kind == "status":
            self.reply(int(parts[1]), parts[2] if len(parts) > 2 else None)
            return
        self.reply(200, None)

    def reply(self, code, reason, location=None):
        if reason is None:
            reason = self.responses.get(code, ("Other",))[0]
        self.wfile.write(f"HTTP/1.0 {code} {reason}\r\n".encode("utf-8"))
        self.send_header("Server", self.version_string())
        self.send_header("Content-Length", "0")
        if location:
            self.send_header("Location", location)
        self.end_headers()

    do_HEAD = answer
    do_GET = answer
    do_POST = answer

    def log_message(self, format, *args):
        pass


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.request_log = sys.argv[1]
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    # A test that ends without stopping the server (a crash) ends it too.
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
