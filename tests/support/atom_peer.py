#!/usr/bin/python3
"""An Atom publishing weblog for tests, on 127.0.0.1 and a free port (printed first).

Usage: atom_peer.py RECORD_FILE USER PASSWORD

A second listener on 127.0.0.2, same port, serves the same documents: the target of the redirects.
Every request is recorded in RECORD_FILE as one JSON object a line: server, method, path, headers, body.

  /blog/                 the posts feed (GET, entries oldest first) and the collection (POST: 201 with the entry)
  /blog/entry/N          an entry's edit address: GET, PUT (replaces it), DELETE; 200, or 204 in mode "nocontent"
  /categories            a categories document: terms x, y, x
  /service/VARIANT       service documents: standard, imagefirst, images, param, nocategories, relative,
                         and "feedlinks", an older feed with service.post and service.feed links
  /home/VARIANT          home pages: rsd (EditURI to /rsd/two), none (no EditURI), noatom (/rsd/noatom),
                         foreign (/rsd/foreign, whose Atom api is on 127.0.0.2), blogger (a service.post link to
                         /blog/), bloggerplain (none)
  /rsd/VARIANT           two (two Atom apis, the second /service/standard), noatom, foreign
  /away/PATH             a 307 redirect to the same PATH on 127.0.0.2
  /accounts/ClientLogin  the account sign-in (form Email, Passwd): its answer is chosen by the "clientlogin" mode
  /control?K=V&...       sets modes (empty value clears one) and answers 200; "reset=1" clears modes and posts

Modes: wsse=1 (every request but the sign-in needs an X-WSSE the peer verifies: digest, Created within five
minutes, nonce never seen), basic=1 (a Basic log-in, realm "blog"), nocontent=1 (PUT and DELETE answer 204),
clientlogin=ok|captcha|notoken|unterminated (then every other request needs "GData-Version: 2" and the
token "GoogleLogin auth=TOKEN-1"), delay=SECONDS (the posts feed answers that much later).
"""

import base64
import datetime
import hashlib
import html
import json
import re
import sys
import threading
import time
import urllib.parse
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

record_file, user, password = sys.argv[1:4]
ATOM = "http://www.w3.org/2005/Atom"
lock = threading.Lock()
state = {"modes": {}, "entries": {}, "next": 1, "nonces": set()}
port = [0]


def base(server="127.0.0.1"):
    return "http://%s:%d" % (server, port[0])


def entry_xml(number, title, content, categories):
    cats = "".join('<category term="%s"/>' % html.escape(c, quote=True) for c in categories)
    return ('<?xml version="1.0" encoding="utf-8"?>\n<entry xmlns="%s"><id>tag:peer,2024:post-%d</id>'
            '<title>%s</title><published>2024-05-17T10:30:00Z</published><updated>2024-05-17T10:30:00Z</updated>'
            '<content type="html">%s</content>%s<link rel="edit" href="%s/blog/entry/%d"/>'
            '<link rel="alternate" type="text/html" href="%s/posts/%d.html"/></entry>'
            % (ATOM, number, html.escape(title), html.escape(content), cats, base(), number, base(), number))


def service(variant):
    collections = {
        "standard": '<collection href="/blog/"><accept>application/atom+xml;type=entry</accept>'
                    '<categories href="/categories"/></collection>',
        "imagefirst": '<collection href="/images/"><accept>image/png</accept></collection>'
                      '<collection href="/blog/"><categories href="/categories"/></collection>',
        "images": '<collection href="/images/"><accept>image/png</accept></collection>'
                  '<collection href="/media/"><accept>image/jpeg</accept></collection>',
        "param": '<collection href="/blog/"><accept>application/atom+xml;type=entry</accept></collection>',
        "nocategories": '<collection href="/blog/"><accept>application/atom+xml</accept></collection>',
        "relative": '<collection href="../blog/"><categories href="../categories"/></collection>',
    }
    if variant == "feedlinks":
        return ('<feed xmlns="%s"><title>Old</title><link rel="service.post" href="%s/blog/"/>'
                '<link rel="service.feed" href="%s/blog/"/></feed>' % (ATOM, base(), base()))
    return ('<service xmlns="http://www.w3.org/2007/app" xmlns:atom="%s"><workspace><atom:title>Blog</atom:title>'
            '%s</workspace></service>' % (ATOM, collections[variant]))


def home(variant):
    links = {
        "rsd": '<link rel="EditURI" type="application/rsd+xml" href="/rsd/two">',
        "none": '<link rel="alternate" type="application/rss+xml" href="/feed.rss">',
        "noatom": '<link rel="EditURI" type="application/rsd+xml" href="/rsd/noatom">',
        "foreign": '<link rel="EditURI" type="application/rsd+xml" href="/rsd/foreign">',
        "blogger": '<link rel="service.post" type="application/atom+xml" href="%s/blog/">' % base(),
        "bloggerplain": '<link rel="alternate" type="application/atom+xml" href="%s/blog/">' % base(),
    }
    return "<html><head><title>Home</title>%s</head><body><p>Hello</p></body></html>" % links[variant]


def rsd(variant):
    apis = {
        "two": '<api name="Atom" apiLink="/service/images"/><api name="MetaWeblog" apiLink="/xmlrpc"/>'
               '<api name="Atom" apiLink="/service/standard"/>',
        "noatom": '<api name="MetaWeblog" preferred="true" apiLink="/xmlrpc"/>',
        "foreign": '<api name="Atom" apiLink="%s/service/standard"/>' % base("127.0.0.2"),
    }
    return ('<?xml version="1.0"?><rsd version="1.0" xmlns="http://archipelago.phrasewise.com/rsd"><service>'
            '<engineName>Peer</engineName><apis>%s</apis></service></rsd>' % apis[variant])


def verify_wsse(value):
    fields = dict(re.findall(r'(\w+)="([^"]*)"', value or ""))
    if not (value or "").startswith("UsernameToken ") or fields.get("Username") != user:
        return False
    nonce, created = fields.get("Nonce", ""), fields.get("Created", "")
    digest = base64.b64encode(hashlib.sha1((nonce + created + password).encode()).digest()).decode()
    try:
        when = datetime.datetime.strptime(created, "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=datetime.timezone.utc)
    except ValueError:
        return False
    if abs((datetime.datetime.now(datetime.timezone.utc) - when).total_seconds()) > 300:
        return False
    with lock:
        if digest != fields.get("PasswordDigest") or nonce in state["nonces"]:
            return False
        state["nonces"].add(nonce)
    return True


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", content_type="application/atom+xml", headers=()):
        if isinstance(body, str):
            body = body.encode()
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if body:
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        server = self.server.server_address[0]
        parsed = urllib.parse.urlsplit(self.path)
        path = parsed.path
        if path == "/control":
            with lock:
                for key, value in urllib.parse.parse_qsl(parsed.query, keep_blank_values=True):
                    if key == "reset":
                        state["modes"].clear()
                        state["entries"].clear()
                        state["next"] = 1
                    elif value:
                        state["modes"][key] = value
                    else:
                        state["modes"].pop(key, None)
            return self.answer(200, "ok", "text/plain")
        with lock:
            with open(record_file, "a") as f:
                f.write(json.dumps({"server": server, "method": self.command, "path": self.path,
                                    "headers": dict(self.headers.items()),
                                    "body": body.decode("utf-8", "replace")}) + "\n")
            modes = dict(state["modes"])
        if path == "/accounts/ClientLogin":
            return self.client_login(body, modes)
        if "clientlogin" in modes and (self.headers.get("GData-Version") != "2" or
                                       self.headers.get("Authorization") != "GoogleLogin auth=TOKEN-1"):
            return self.answer(401, "Token needed", "text/plain", [("WWW-Authenticate", 'GoogleLogin realm="x"')])
        if modes.get("wsse") and not verify_wsse(self.headers.get("X-WSSE")):
            return self.answer(401, "WSSE needed", "text/plain",
                               [("WWW-Authenticate", 'WSSE realm="blog", profile="UsernameToken"')])
        if modes.get("basic"):
            expected = "Basic " + base64.b64encode(("%s:%s" % (user, password)).encode()).decode()
            if self.headers.get("Authorization") != expected:
                return self.answer(401, "Log-in needed", "text/plain", [("WWW-Authenticate", 'Basic realm="blog"')])
        if path.startswith("/away/"):
            return self.answer(307, headers=[("Location", base("127.0.0.2") + path[len("/away"):])])
        if path.startswith("/service/"):
            return self.answer(200, service(path.split("/")[2]), "application/atomsvc+xml")
        if path.startswith("/home/"):
            return self.answer(200, home(path.split("/")[2]), "text/html")
        if path.startswith("/rsd/"):
            return self.answer(200, rsd(path.split("/")[2]), "application/rsd+xml")
        if path == "/categories":
            return self.answer(200, '<app:categories xmlns:app="http://www.w3.org/2007/app" xmlns="%s">'
                                    '<category term="x"/><category term="y"/><category term="x"/>'
                                    '</app:categories>' % ATOM, "application/atomcat+xml")
        if path == "/blog/":
            if self.command == "GET" and modes.get("delay"):
                time.sleep(float(modes["delay"]))
            return self.feed() if self.command == "GET" else self.create(body)
        match = re.fullmatch(r"/blog/entry/(\d+)", path)
        if match:
            return self.entry(int(match.group(1)), body, modes)
        return self.answer(404, "Not found", "text/plain")

    def client_login(self, body, modes):
        form = dict(urllib.parse.parse_qsl(body.decode()))
        if form.get("Email") != user or form.get("Passwd") != password:
            return self.answer(403, "Error=BadAuthentication\n", "text/plain")
        answers = {"ok": "SID=sid-1\nLSID=lsid-1\nAuth=TOKEN-1\n",
                   "captcha": "Error=CaptchaRequired\nCaptchaToken=c-1\n",
                   "notoken": "SID=sid-1\nLSID=lsid-1\n",
                   "unterminated": "SID=sid-1\nLSID=lsid-1\nAuth=TOKEN-1"}
        return self.answer(200, answers[modes.get("clientlogin", "ok")], "text/plain")

    def feed(self):
        with lock:
            entries = [state["entries"][n] for n in sorted(state["entries"])]
        inner = "".join(re.sub(r"^<\?xml[^>]*\?>\s*", "", e).replace(' xmlns="%s"' % ATOM, "") for e in entries)
        return self.answer(200, '<feed xmlns="%s"><title>Peer blog</title>%s</feed>' % (ATOM, inner))

    def create(self, body):
        root = ET.fromstring(body)
        title = root.findtext("{%s}title" % ATOM) or ""
        content = root.findtext("{%s}content" % ATOM) or ""
        categories = [c.get("term") for c in root.findall("{%s}category" % ATOM)]
        with lock:
            number = state["next"]
            state["next"] += 1
            state["entries"][number] = entry_xml(number, title, content, categories)
            xml = state["entries"][number]
        return self.answer(201, xml, headers=[("Location", "%s/blog/entry/%d" % (base(), number))])

    def entry(self, number, body, modes):
        with lock:
            known = number in state["entries"]
            if self.command == "GET" and known:
                xml = state["entries"][number]
            elif self.command == "PUT" and known:
                state["entries"][number] = body.decode()
            elif self.command == "DELETE" and known:
                del state["entries"][number]
        if not known:
            return self.answer(404, "No such entry", "text/plain")
        if self.command == "GET":
            return self.answer(200, xml)
        if modes.get("nocontent"):
            return self.answer(204)
        return self.answer(200, "<done/>" if self.command == "DELETE" else body, "application/xml")

    do_GET = do_POST = do_PUT = do_DELETE = handle_any


class Server(ThreadingHTTPServer):
    daemon_threads = True


first = Server(("127.0.0.1", 0), Handler)
port[0] = first.server_address[1]
second = Server(("127.0.0.2", port[0]), Handler)
threading.Thread(target=second.serve_forever, daemon=True).start()
print(port[0], flush=True)
first.serve_forever()
