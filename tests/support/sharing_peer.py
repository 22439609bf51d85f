#!/usr/bin/python3
"""A Twitter and bit.ly service for tests, on 127.0.0.1.

Usage: sharing_peer.py FOLDER CONSUMER_KEY CONSUMER_SECRET

Prints the port it listens on, then serves until killed. Every request signed with OAuth 1.0a is
checked by oauthlib (its own implementation, not ours) against the consumer, the tokens it handed out
and the nonces already seen. Each request is appended to FOLDER/requests.jsonl as one JSON line:
{"service", "method", "path", "query", "form", "verified", "verifier"}. The file FOLDER/mode.json, read on every
request, chooses the answers: {"twitter": MODE, "bitly": MODE, "failStatus": N, "delayMilliseconds": N}.
Twitter modes: "ok", "401", "errors187" (every status update, or only the Nth when failStatus is N),
"notJSON", "deep", "huge" and "errorsNotArray" (status updates), "noScreenName" and "idString" (the
credentials check), "zeroHTTPSLength" (the configuration). bit.ly modes: "ok", "status500",
"http503Empty", "http503NoText", "noURL", "doctype". The authorize page is never requested: the test makes the callback itself.
"""

import json
import os
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from oauthlib.oauth1 import RequestValidator, SignatureOnlyEndpoint

FOLDER, CONSUMER_KEY, CONSUMER_SECRET = sys.argv[1], sys.argv[2], sys.argv[3]
REQUEST_TOKEN = ("requestTokenKey0123456789", "requestTokenSecret")
ACCESS_TOKEN = ("accessTokenKey0123456789ab", "accessTokenSecret")
VERIFIER = "verifier0123"
SEEN_NONCES = set()
TIMELINE = []


class Validator(RequestValidator):
    enforce_ssl = False
    nonce_length = (8, 64)
    client_key_length = (8, 64)
    access_token_length = (8, 64)
    request_token_length = (8, 64)
    verifier_length = (4, 64)

    @property
    def safe_characters(self):
        return set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")

    def check_client_key(self, key):
        return True

    def check_access_token(self, token):
        return True

    def check_request_token(self, token):
        return True

    def validate_client_key(self, client_key, request):
        return client_key == CONSUMER_KEY

    def get_client_secret(self, client_key, request):
        return CONSUMER_SECRET

    @property
    def dummy_client(self):
        return "dummyClientKey0000"

    @property
    def dummy_secret(self):
        return "dummy"

    def validate_timestamp_and_nonce(self, client_key, timestamp, nonce, request, request_token=None,
                                     access_token=None):
        if abs(time.time() - int(timestamp)) > 600 or nonce in SEEN_NONCES:
            return False
        SEEN_NONCES.add(nonce)
        return True

    def get_token_secret(self, token):
        for key, secret in (REQUEST_TOKEN, ACCESS_TOKEN):
            if key == token:
                return secret
        return "unknown"

    def get_request_token_secret(self, client_key, token, request):
        return self.get_token_secret(token)

    def get_access_token_secret(self, client_key, token, request):
        return self.get_token_secret(token)

    def validate_request_token(self, client_key, token, request):
        return token == REQUEST_TOKEN[0]

    def validate_access_token(self, client_key, token, request):
        return token == ACCESS_TOKEN[0]


ENDPOINT = SignatureOnlyEndpoint(Validator())


def read_mode():
    try:
        with open(os.path.join(FOLDER, "mode.json")) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self.handle_request(b"")

    def do_POST(self):
        self.handle_request(self.rfile.read(int(self.headers.get("Content-Length", "0"))))

    def handle_request(self, body):
        mode = read_mode()
        if mode.get("delayMilliseconds"):
            time.sleep(mode["delayMilliseconds"] / 1000.0)
        parsed = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(parsed.query)
        form = urllib.parse.parse_qs(body.decode("utf-8"))
        record = {"method": self.command, "path": parsed.path, "query": {k: v[0] for k, v in query.items()},
                  "form": {k: v[0] for k, v in form.items()}}
        if parsed.path.startswith("/v3/"):
            record["service"] = "bitly"
            self.record(record)
            self.answer_bitly(mode.get("bitly", "ok"), record)
            return
        record["service"] = "twitter"
        headers = {}
        if self.headers.get("Authorization"):
            headers["Authorization"] = self.headers["Authorization"]
        if self.headers.get("Content-Type"):
            headers["Content-Type"] = self.headers["Content-Type"]
        uri = "http://%s%s" % (self.headers["Host"], self.path)
        try:
            valid, request = ENDPOINT.validate_request(uri, self.command, body.decode("utf-8"), headers)
        except ValueError:
            valid, request = False, None
        record["verified"] = bool(valid)
        record["verifier"] = getattr(request, "verifier", None)
        self.record(record)
        if not valid:
            self.answer(401, "application/json", json.dumps({"errors": [{"code": 32, "message": "Could not authenticate you."}]}))
            return
        self.answer_twitter(mode, parsed.path, record)

    def answer_twitter(self, mode, path, record):
        twitter = mode.get("twitter", "ok")
        if twitter == "401":
            self.answer(401, "application/json", "{}")
        elif path == "/oauth/request_token":
            self.answer(200, "text/plain", "oauth_token=%s&oauth_token_secret=%s&oauth_callback_confirmed=true"
                        % REQUEST_TOKEN)
        elif path == "/oauth/access_token":
            if record["verifier"] != VERIFIER:
                self.answer(401, "text/plain", "Invalid verifier")
            else:
                self.answer(200, "text/plain", "oauth_token=%s&oauth_token_secret=%s&user_id=4321&screen_name=peer"
                            % ACCESS_TOKEN)
        elif path == "/1.1/account/verify_credentials.json":
            account = {"id": 4321} if twitter == "noScreenName" else {"id": 4321, "screen_name": "peer"}
            if twitter == "idString":
                account["id"] = "4321"
            self.answer(200, "application/json", json.dumps(account))
        elif path == "/1.1/help/configuration.json":
            https = 0 if twitter == "zeroHTTPSLength" else 23
            self.answer(200, "application/json", json.dumps({"short_url_length": 22, "short_url_length_https": https}))
        elif path == "/1.1/statuses/update.json":
            TIMELINE.append(record["form"].get("status", ""))
            failing = mode.get("failStatus")
            if twitter == "notJSON":
                self.answer(200, "text/html", "<html>no</html>")
            elif twitter == "deep":
                self.answer(200, "application/json", "[" * 100000 + "]" * 100000)
            elif twitter == "huge":
                self.answer(200, "application/json", json.dumps({"text": "x" * (2 << 20)}))
            elif twitter == "errorsNotArray":
                self.answer(200, "application/json", json.dumps({"errors": "broken"}))
            elif twitter == "errors187" and (not failing or failing == len(TIMELINE)):
                self.answer(200, "application/json",
                            json.dumps({"errors": [{"code": 187, "message": "Status is a duplicate."}]}))
            else:
                self.answer(200, "application/json", json.dumps({"id": len(TIMELINE), "text": TIMELINE[-1]}))
        else:
            self.answer(404, "text/plain", "no such endpoint")

    def answer_bitly(self, bitly, record):
        long_url = record["query"].get("longURL", "")
        if bitly == "status500":
            self.answer(200, "text/xml", "<response><status_code>500</status_code>"
                        "<status_txt>INVALID_LOGIN</status_txt></response>")
        elif bitly == "http503Empty":
            self.answer(503, "text/xml", "")
        elif bitly == "http503NoText":
            self.answer(503, "text/xml", "<response><status_code>503</status_code></response>")
        elif bitly == "doctype":
            self.answer(200, "text/xml", '<!DOCTYPE response [<!ENTITY u "https://elsewhere.example/">]>'
                        "<response><status_code>200</status_code><status_txt>OK</status_txt>"
                        "<data><url>&u;</url></data></response>")
        elif bitly == "noURL":
            self.answer(200, "text/xml", "<response><status_code>200</status_code><status_txt>OK</status_txt>"
                        "<data></data></response>")
        else:
            self.answer(200, "text/xml", "<response><status_code>200</status_code><status_txt>OK</status_txt>"
                        "<data><url>https://bit.ly/s%d</url><long_url>%s</long_url></data></response>"
                        % (len(long_url), long_url.replace("&", "&amp;").replace("<", "&lt;")))

    def answer(self, status, content_type, text):
        data = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def record(self, record):
        with open(os.path.join(FOLDER, "requests.jsonl"), "a") as f:
            f.write(json.dumps(record) + "\n")

    def log_message(self, format, *args):
        pass


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
