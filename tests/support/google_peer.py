#!/usr/bin/python3
"""Google's sign-in and Blogger's blog list for tests, on 127.0.0.1 and a free port (printed first).

Usage: google_peer.py RECORD_FILE CLIENT_ID EMAIL

  GET  /auth          the authorization page: redirects at once to redirect_uri with a code and the state
                      (/auth-wrongstate answers another state); keeps the PKCE challenge for the code
  POST /token         exchanges the code: the client, the redirect_uri and the PKCE verifier (S256 of it
                      must be the challenge) must match, else 400 invalid_grant; /token-notjson answers HTML
  GET  /userinfo      the account's e-mail address for the access token
  GET  /blogger/v3/users/self/blogs   the account's blogs for the access token
Every request is recorded in RECORD_FILE as one JSON object a line: method, path, query or form.
"""

import base64
import hashlib
import json
import secrets
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

record_file, client_id, email = sys.argv[1:4]
lock = threading.Lock()
codes = {}  # code -> (challenge, redirect_uri)
tokens = set()
BLOGS = {"kind": "blogger#blogList", "items": [
    {"id": "4001", "name": "Field Recordings", "url": "http://fieldrecordings.blogspot.com/"},
    {"id": "4002", "name": "Night Walks", "url": "http://nightwalks.blogspot.com/"},
]}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self, status, body, content_type="application/json", headers=()):
        data = body if isinstance(body, bytes) else json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def record(self, entry):
        with lock, open(record_file, "a") as f:
            f.write(json.dumps(entry) + "\n")

    def bearer(self):
        header = self.headers.get("Authorization", "")
        return header[len("Bearer "):] if header.startswith("Bearer ") else None

    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        query = {k: v[0] for k, v in urllib.parse.parse_qs(url.query).items()}
        self.record({"method": "GET", "path": url.path, "query": query})
        if url.path in ("/auth", "/auth-wrongstate"):
            if query.get("client_id") != client_id or "redirect_uri" not in query:
                return self.answer(400, {"error": "invalid_request"})
            code = secrets.token_urlsafe(12)
            with lock:
                codes[code] = (query.get("code_challenge"), query["redirect_uri"])
            state = query.get("state", "")
            if url.path == "/auth-wrongstate":
                state = "not-" + state
            target = query["redirect_uri"] + "?" + urllib.parse.urlencode({"code": code, "state": state})
            return self.answer(302, b"", "text/plain", [("Location", target)])
        if url.path == "/userinfo":
            if self.bearer() not in tokens:
                return self.answer(401, {"error": "invalid_token"})
            return self.answer(200, {"email": email, "email_verified": True})
        if url.path == "/blogger/v3/users/self/blogs":
            if self.bearer() not in tokens:
                return self.answer(401, {"error": {"code": 401, "message": "Invalid Credentials"}})
            return self.answer(200, BLOGS)
        self.answer(404, {"error": "not_found"})

    def do_POST(self):
        url = urllib.parse.urlparse(self.path)
        body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode()
        form = {k: v[0] for k, v in urllib.parse.parse_qs(body).items()}
        self.record({"method": "POST", "path": url.path, "form": form})
        if url.path == "/token-notjson":
            return self.answer(200, b"<html><body>Service unavailable</body></html>", "text/html")
        if url.path != "/token":
            return self.answer(404, {"error": "not_found"})
        with lock:
            challenge, redirect_uri = codes.pop(form.get("code", ""), (None, None))
        verifier = form.get("code_verifier", "")
        computed = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()
        if (challenge is None or form.get("client_id") != client_id or form.get("redirect_uri") != redirect_uri
                or form.get("grant_type") != "authorization_code" or computed != challenge):
            return self.answer(400, {"error": "invalid_grant"})
        token = secrets.token_urlsafe(16)
        with lock:
            tokens.add(token)
        self.answer(200, {"access_token": token, "refresh_token": "refresh-" + token, "expires_in": 3600,
                          "token_type": "Bearer", "scope": form.get("scope", "")})

    def log_message(self, format, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
