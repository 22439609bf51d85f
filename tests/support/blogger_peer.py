#!/usr/bin/python3
"""Blogger's API (version 3) and Google's sign-in for tests, on 127.0.0.1 and a free port (printed first).

Usage: blogger_peer.py RECORD_FILE CLIENT_ID CLIENT_SECRET REFRESH_TOKEN ACCESS_TOKEN EMAIL

  /v3/blogs/B/posts       GET (?maxResults, oldest first) lists, POST inserts
  /v3/blogs/B/posts/P     GET, PUT (the post with its id) and DELETE (204)
  /v3/users/self/blogs    GET: the account's blogs
  /token                  the refresh grant: checks client id, secret and refresh token, issues "access-N";
                          the authorization-code grant: the client, the redirect_uri and the PKCE verifier
                          (its S256 must be the challenge) must match, issues "code-access-N" and REFRESH_TOKEN
  /token-notjson          answers HTML
  /auth                   GET, the authorization page: redirects at once to redirect_uri with a code and the
                          state (/auth-wrongstate answers another state); keeps the PKCE challenge for the code
  /userinfo               GET: EMAIL for the access token
  /control?K=V&...        reset=1 (no posts, ACCESS_TOKEN valid again), seed=A,B,C (posts with those titles),
                          answer=notobject|noitems|wrongtypes (the list's answer), delay=SECONDS (every
                          posts answer waits), fail=N (the next N posts requests answer 503)

Posts requests need "Authorization: Bearer" with the token issued last; otherwise 401 with an error object.
Every request is recorded in RECORD_FILE as one JSON object a line: method, path, headers, body.
"""

import base64
import hashlib
import json
import re
import secrets
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

record_file, client_id, client_secret, refresh_token, first_token, email = sys.argv[1:7]
lock = threading.Lock()
state = {}
port = [0]


def reset():
    state.update({"posts": {}, "next": 1, "token": first_token, "refreshes": 0, "answer": "", "delay": 0,
                  "fail": 0, "codes": {}, "grants": 0})


BLOGS = {"kind": "blogger#blogList", "items": [
    {"id": "4001", "name": "Field Recordings", "url": "http://fieldrecordings.blogspot.com/"},
    {"id": "4002", "name": "Night Walks", "url": "http://nightwalks.blogspot.com/"},
]}


def make_post(number, fields):
    return {"kind": "blogger#post", "id": str(number), "title": fields.get("title", ""),
            "content": fields.get("content", ""), "published": fields.get("published", "2024-05-17T10:30:00Z"),
            "labels": fields.get("labels", []),
            "url": "" if fields.get("title") == "No link" else "http://127.0.0.1:%d/p/%d.html" % (port[0], number)}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, value=None, content_type="application/json; charset=UTF-8", headers=()):
        body = value if isinstance(value, bytes) else b"" if value is None else json.dumps(value).encode()
        self.send_response(status)
        if body:
            self.send_header("Content-Type", content_type)
        for name, header in headers:
            self.send_header(name, header)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def error(self, status, message):
        return self.answer(status, {"error": {"code": status, "message": message}})

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        parsed = urllib.parse.urlsplit(self.path)
        if parsed.path == "/control":
            with lock:
                for key, value in urllib.parse.parse_qsl(parsed.query, keep_blank_values=True):
                    if key == "reset":
                        reset()
                    elif key == "seed":
                        for title in value.split(","):
                            state["posts"][state["next"]] = make_post(state["next"], {"title": title})
                            state["next"] += 1
                    elif key in ("delay", "fail"):
                        state[key] = int(value)
                    else:
                        state[key] = value
            return self.answer(200, {})
        with lock:
            with open(record_file, "a") as f:
                f.write(json.dumps({"method": self.command, "path": self.path, "headers": dict(self.headers.items()),
                                    "body": body.decode("utf-8", "replace")}) + "\n")
        if parsed.path == "/token":
            return self.token(dict(urllib.parse.parse_qsl(body.decode())))
        if parsed.path == "/token-notjson":
            return self.answer(200, b"<html><body>Service unavailable</body></html>", "text/html")
        if parsed.path in ("/auth", "/auth-wrongstate"):
            return self.authorize(parsed.path, dict(urllib.parse.parse_qsl(parsed.query)))
        if parsed.path in ("/userinfo", "/v3/users/self/blogs"):
            with lock:
                token = state["token"]
            if self.headers.get("Authorization") != "Bearer " + token:
                return self.error(401, "Invalid Credentials")
            return self.answer(200, {"email": email, "email_verified": True} if parsed.path == "/userinfo" else BLOGS)
        match = re.fullmatch(r"/v3/blogs/([^/]+)/posts/?([^/]*)", parsed.path)
        if not match:
            return self.error(404, "Not Found")
        with lock:
            token, delay = state["token"], state["delay"]
            failing = state["fail"] > 0
            if failing:
                state["fail"] -= 1
        if self.headers.get("Authorization") != "Bearer " + token:
            return self.error(401, "Invalid Credentials")
        if delay:
            time.sleep(delay)
        if failing:
            return self.error(503, "Backend Error")
        return self.posts(match.group(2), body, urllib.parse.parse_qs(parsed.query))

    def authorize(self, path, query):
        if query.get("client_id") != client_id or "redirect_uri" not in query:
            return self.answer(400, {"error": "invalid_request"})
        code = secrets.token_urlsafe(12)
        with lock:
            state["codes"][code] = (query.get("code_challenge"), query["redirect_uri"])
        answered_state = query.get("state", "")
        if path == "/auth-wrongstate":
            answered_state = "not-" + answered_state
        target = query["redirect_uri"] + "?" + urllib.parse.urlencode({"code": code, "state": answered_state})
        return self.answer(302, None, headers=[("Location", target)])

    def exchange_code(self, form):
        with lock:
            challenge, redirect_uri = state["codes"].pop(form.get("code", ""), (None, None))
        verifier = form.get("code_verifier", "")
        computed = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()
        if (challenge is None or form.get("client_id") != client_id or form.get("redirect_uri") != redirect_uri
                or computed != challenge):
            return self.answer(400, {"error": "invalid_grant"})
        with lock:
            state["grants"] += 1
            state["token"] = "code-access-%d" % state["grants"]
            token = state["token"]
        return self.answer(200, {"access_token": token, "refresh_token": refresh_token, "expires_in": 3600,
                                 "token_type": "Bearer", "scope": form.get("scope", "")})

    def token(self, form):
        if form.get("grant_type") == "authorization_code":
            return self.exchange_code(form)
        if (form.get("grant_type") != "refresh_token" or form.get("client_id") != client_id or
                form.get("client_secret") != client_secret or form.get("refresh_token") != refresh_token):
            return self.answer(400, {"error": "invalid_grant", "error_description": "Bad refresh request."})
        with lock:
            state["refreshes"] += 1
            state["token"] = "access-%d" % state["refreshes"]
            token = state["token"]
        return self.answer(200, {"access_token": token, "expires_in": 3600, "token_type": "Bearer"})

    def posts(self, post_id, body, query):
        with lock:
            posts = state["posts"]
            if not post_id and self.command == "GET":
                kind = state["answer"]
                if kind == "notobject":
                    return self.answer(200, [1, 2])
                if kind == "noitems":
                    return self.answer(200, {"kind": "blogger#postList"})
                if kind == "wrongtypes":
                    return self.answer(200, {"items": [{"id": 7, "title": ["x"]}]})
                count = int(query.get("maxResults", ["10"])[0])
                return self.answer(200, {"kind": "blogger#postList",
                                         "items": [posts[n] for n in sorted(posts)][:count]})
            if not post_id and self.command == "POST":
                number = state["next"]
                state["next"] += 1
                posts[number] = make_post(number, json.loads(body))
                return self.answer(200, posts[number])
            number = int(post_id) if post_id.isdigit() else -1
            if number not in posts:
                return self.error(404, "Not Found")
            if self.command == "GET":
                return self.answer(200, posts[number])
            if self.command == "PUT":
                fields = json.loads(body)
                if fields.get("id") != post_id:
                    return self.error(400, "Invalid post id")
                posts[number] = make_post(number, fields)
                return self.answer(200, posts[number])
            if self.command == "DELETE":
                del posts[number]
                return self.answer(204)
        return self.error(405, "Method Not Allowed")

    do_GET = do_POST = do_PUT = do_DELETE = handle_any


class Server(ThreadingHTTPServer):
    daemon_threads = True


reset()
server = Server(("127.0.0.1", 0), Handler)
port[0] = server.server_address[1]
print(port[0], flush=True)
server.serve_forever()
