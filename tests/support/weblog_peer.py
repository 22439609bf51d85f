#!/usr/bin/python3
"""A MetaWeblog weblog for tests, on 127.0.0.1 and a free port (printed first).

Usage: weblog_peer.py RECORD_FILE USER PASSWORD

Serves an in-memory blog through the seven methods a weblog connection calls: metaWeblog.getCategories,
wp.getTags, metaWeblog.getRecentPosts, metaWeblog.getPost, metaWeblog.newPost, metaWeblog.editPost and
blogger.deletePost. Every call is read with xmlrpc.client.loads (no builtin types, so dates stay
DateTime text) and recorded in RECORD_FILE as one JSON object a line: path, headers, method and the
parameters with their XML-RPC types. Wrong credentials and unknown posts answer faults; a post titled
"Refused" is refused with a fault, the deletion of a post titled "Protected" too, and every new post is also filed under "From the blog". The first path component chooses the answer:
  /xmlrpc     the blog
  /fault      every call answers fault 4 "No such blog"
  /http404    HTTP status 404          /http500   HTTP status 500
  /html       status 200 with an HTML page       /empty   status 200 with no body
  /delay      the blog, after 5 seconds (for cancel and timeout tests)
  /away       a 307 redirect to the blog under "localhost", another origin
GET /seed?count=N[&title=T] adds N posts directly (titled T when given, even empty) and answers
"seeded" and their IDs.
"""

import json
import sys
import threading
import time
import urllib.parse
import xmlrpc.client
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

record_file, user, password = sys.argv[1:4]
lock = threading.Lock()
posts = {}  # id -> struct, in creation order
next_id = [1]
port = [0]


def typed(value):
    """The value as JSON with its XML-RPC type, as loads gave it."""
    if isinstance(value, bool):
        return {"type": "boolean", "value": value}
    if isinstance(value, int):
        return {"type": "int", "value": value}
    if isinstance(value, float):
        return {"type": "double", "value": value}
    if isinstance(value, str):
        return {"type": "string", "value": value}
    if isinstance(value, xmlrpc.client.DateTime):
        return {"type": "dateTime.iso8601", "value": value.value}
    if isinstance(value, xmlrpc.client.Binary):
        return {"type": "base64", "value": value.data.decode("latin-1")}
    if isinstance(value, dict):
        return {"type": "struct", "value": {k: typed(v) for k, v in value.items()}}
    if isinstance(value, (list, tuple)):
        return {"type": "array", "value": [typed(v) for v in value]}
    return {"type": type(value).__name__, "value": repr(value)}


def site():
    return "http://127.0.0.1:%d/" % port[0]


def check(name, secret):
    if name != user or secret != password:
        raise xmlrpc.client.Fault(403, "Incorrect username or password.")


def post_or_fault(post_id):
    post = posts.get(str(post_id))
    if post is None:
        raise xmlrpc.client.Fault(404, "Invalid post ID.")
    return post


def new_post(blog_id, name, secret, content, publish):
    check(name, secret)
    if content.get("title") == "Refused":
        raise xmlrpc.client.Fault(500, "The post was refused.")
    post_id = str(next_id[0])
    next_id[0] += 1
    post = dict(content)
    # The blog files every new post under a category of its own as well.
    post["categories"] = list(content.get("categories", [])) + ["From the blog"]
    post["postid"] = post_id
    post["link"] = site() + "posts/" + post_id
    post["permaLink"] = site() + "?p=" + post_id
    date = post.pop("date_created_gmt", None)
    if date is not None:
        post["dateCreated"] = date
    posts[post_id] = post
    return post_id


def edit_post(post_id, name, secret, content, publish):
    check(name, secret)
    post = post_or_fault(post_id)
    post.update(content)
    return True


def call(method, params):
    if method == "metaWeblog.getCategories":
        check(params[1], params[2])
        return [{"categoryName": "News", "description": "News", "htmlUrl": site() + "news"},
                {"categoryName": "Notes", "description": "Notes", "htmlUrl": site() + "notes"}]
    if method == "wp.getTags":
        check(params[1], params[2])
        return [{"name": "audio", "tag_id": 1}, {"name": "field recording", "tag_id": 2}]
    if method == "metaWeblog.getRecentPosts":
        check(params[1], params[2])
        return list(reversed(list(posts.values())))[: params[3]]
    if method == "metaWeblog.getPost":
        check(params[1], params[2])
        return post_or_fault(params[0])
    if method == "metaWeblog.newPost":
        return new_post(*params)
    if method == "metaWeblog.editPost":
        return edit_post(*params)
    if method == "blogger.deletePost":
        check(params[2], params[3])
        if post_or_fault(params[1]).get("title") == "Protected":
            raise xmlrpc.client.Fault(401, "This post cannot be deleted.")
        del posts[str(params[1])]
        return True
    raise xmlrpc.client.Fault(-32601, "Unknown method " + method)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self, status, body=b"", content_type="text/xml", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def record(self, entry):
        with lock, open(record_file, "a") as f:
            f.write(json.dumps(entry) + "\n")

    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        if url.path == "/seed":
            query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
            count = int(query.get("count", ["1"])[0])
            title = query.get("title", [None])[0]
            made = []
            with lock:
                for _ in range(count):
                    post_id = str(next_id[0])
                    next_id[0] += 1
                    posts[post_id] = {"postid": post_id, "title": "Filler " + post_id if title is None else title, "description": "",
                                      "link": site() + "posts/" + post_id, "permaLink": site() + "?p=" + post_id}
                    made.append(post_id)
            self.answer(200, ("seeded " + " ".join(made)).encode(), "text/plain")
        else:
            self.answer(404, b"missing", "text/plain")

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        mode = self.path.strip("/").split("/")[0]
        entry = {"path": self.path, "headers": dict(self.headers.items())}
        try:
            params, method = xmlrpc.client.loads(body)
            entry.update({"method": method, "params": [typed(p) for p in params]})
        except Exception as problem:
            params, method = None, None
            entry["unreadable"] = str(problem)
        self.record(entry)

        if mode == "http404":
            return self.answer(404, b"not here", "text/plain")
        if mode == "http500":
            return self.answer(500, b"trouble", "text/plain")
        if mode == "html":
            return self.answer(200, b"<html><body><p>Maintenance & more</p></body></html>", "text/html")
        if mode == "empty":
            return self.answer(200, b"")
        if mode == "away":
            target = "http://localhost:%d/xmlrpc" % port[0]
            return self.answer(307, b"", "text/plain", [("Location", target)])
        if mode == "delay":
            time.sleep(5)
        try:
            if method is None:
                raise xmlrpc.client.Fault(-32700, "parse error")
            if mode == "fault":
                raise xmlrpc.client.Fault(4, "No such blog")
            with lock:
                result = call(method, params)
            out = xmlrpc.client.dumps((result,), methodresponse=True)
        except xmlrpc.client.Fault as fault:
            out = xmlrpc.client.dumps(fault, methodresponse=True)
        except Exception as problem:
            out = xmlrpc.client.dumps(xmlrpc.client.Fault(-32500, str(problem)), methodresponse=True)
        self.answer(200, out.encode())

    def log_message(self, format, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
port[0] = server.server_address[1]
print(port[0], flush=True)
server.serve_forever()
