#!/usr/bin/python3
"""A ping service for tests, on 127.0.0.1.

Usage: ping_peer.py RECORD_FOLDER

Prints the port it listens on, then serves until killed. Every POST is recorded in RECORD_FOLDER before
it is answered: NNNN.body holds the raw request body, NNNN.json the path and the Content-Type.
The path chooses the answer:
  /ok       XML-RPC weblogUpdates.ping and weblogUpdates.extendedPing, answering flerror false
  /flerror  the same methods, answering flerror true with a message
  /fault    the same methods, answering an XML-RPC fault
  /http500  HTTP status 500
  /garbage  status 200 with a body that is not XML
"""

import json
import os
import sys
import xmlrpc.client
from xmlrpc.server import SimpleXMLRPCRequestHandler, SimpleXMLRPCServer

RPC_MODES = ("/ok", "/flerror", "/fault")


class Handler(SimpleXMLRPCRequestHandler):
    rpc_paths = RPC_MODES

    def do_POST(self):
        # The server handles one request at a time, so the mode can ride on it.
        self.server.mode = self.path
        if self.path == "/http500":
            self.record(self.read_body())
            self.answer(500, b"text/plain", b"Internal trouble\n")
        elif self.path == "/garbage":
            self.record(self.read_body())
            self.answer(200, b"text/html", b"<html><body>Thanks & goodbye")
        else:
            super().do_POST()

    def decode_request_content(self, data):
        self.record(data)
        return super().decode_request_content(data)

    def read_body(self):
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def answer(self, status, content_type, body):
        self.send_response(status)
        self.send_header("Content-Type", content_type.decode())
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def record(self, body):
        folder = self.server.record_folder
        self.server.count += 1
        stem = os.path.join(folder, "%04d" % self.server.count)
        meta = {"path": self.path, "contentType": self.headers.get("Content-Type", "")}
        # Written under a temporary name and renamed last, so a reader never sees half a record.
        for suffix, data in ((".body", body), (".json", json.dumps(meta).encode())):
            with open(stem + suffix + ".tmp", "wb") as f:
                f.write(data)
        os.rename(stem + ".body.tmp", stem + ".body")
        os.rename(stem + ".json.tmp", stem + ".json")

    def log_message(self, format, *args):
        pass


def make_server(record_folder):
    server = SimpleXMLRPCServer(("127.0.0.1", 0), requestHandler=Handler, logRequests=False)
    server.record_folder = record_folder
    server.count = 0
    server.mode = "/ok"

    def answer(expected_count, params):
        if len(params) != expected_count or not all(isinstance(p, str) for p in params):
            raise xmlrpc.client.Fault(-32602, "expected %d strings" % expected_count)
        if server.mode == "/fault":
            raise xmlrpc.client.Fault(4, "No such weblog")
        if server.mode == "/flerror":
            return {"flerror": True, "message": "Ping refused"}
        return {"flerror": False, "message": "Thanks for the ping."}

    server.register_function(lambda *params: answer(2, params), "weblogUpdates.ping")
    server.register_function(lambda *params: answer(4, params), "weblogUpdates.extendedPing")
    return server


def main():
    server = make_server(sys.argv[1])
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
