#!/usr/bin/python3
"""An S3 endpoint for tests, over TLS on 127.0.0.1, that verifies AWS Signature Version 4.

Usage: s3stub.py CERT KEY RECORD_FILE MODE

Prints the port it listens on, then serves until killed. Every request is appended to RECORD_FILE as one
JSON line (method, path, query, headers, body length) before it is answered. Every request must carry a
valid signature for the key ID and secret "STUBKEY" / "STUBSECRET", an x-amz-date within 15 minutes, an
x-amz-content-sha256 that matches the body (unless UNSIGNED-PAYLOAD) and a Content-MD5 that matches the body
when present; otherwise the answer is 403 SignatureDoesNotMatch (or the matching S3 error).

Buckets are addressed by the Host header: "<bucket>.s3[.<region>].amazonaws.com", or path-style below
"s3[.<region>].amazonaws.com". Objects live in memory. MODE changes one answer:
  normal          every request as S3 answers it; location empty (us-east-1)
  malformed       the location request gets 400 AuthorizationHeaderMalformed with Region eu-central-1
  nosuchbucket    every bucket request gets 404 NoSuchBucket
  manykeys        the bucket "b" holds 2,500 keys, listed 1,000 a page
  capitals        the account also has a bucket named "Loud", which S3 no longer lets anyone make
  stuckpage       listings are truncated pages whose marker never advances
  upload403       uploads get 403 AccessDenied with an error body
  upload500       uploads get 500 with no body
  sink            uploads are read and dropped (for benchmarks); nothing is kept
"""

import base64
import datetime
import hashlib
import hmac
import json
import re
import ssl
import sys
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

KEY_ID = "STUBKEY"
SECRET = "STUBSECRET"
NS = "http://s3.amazonaws.com/doc/2006-03-01/"
EMPTY_SHA256 = hashlib.sha256(b"").hexdigest()


def quote(text, safe):
    return urllib.parse.quote(text, safe=safe)


def canonical_request(method, raw_path, raw_query, headers, signed_names, payload_hash):
    uri = quote(urllib.parse.unquote(raw_path), "/-_.~") or "/"
    pairs = sorted((quote(n, "-_.~"), quote(v, "-_.~"))
                   for n, v in urllib.parse.parse_qsl(raw_query, keep_blank_values=True))
    query = "&".join("%s=%s" % p for p in pairs)
    lines = "".join("%s:%s\n" % (n, re.sub(" +", " ", headers.get(n, "").strip())) for n in signed_names)
    return "\n".join([method, uri, query, lines, ";".join(signed_names), payload_hash])


def signature(secret, stamp, scope, canonical):
    date, region, service, _ = scope.split("/")
    to_sign = "\n".join(["AWS4-HMAC-SHA256", stamp, scope, hashlib.sha256(canonical.encode()).hexdigest()])
    key = ("AWS4" + secret).encode()
    for part in (date, region, service, "aws4_request"):
        key = hmac.new(key, part.encode(), hashlib.sha256).digest()
    return hmac.new(key, to_sign.encode(), hashlib.sha256).hexdigest()


def self_check():
    # AWS's published GET Object example.
    headers = {"host": "examplebucket.s3.amazonaws.com", "range": "bytes=0-9",
               "x-amz-content-sha256": EMPTY_SHA256, "x-amz-date": "20130524T000000Z"}
    canonical = canonical_request("GET", "/test.txt", "", headers, sorted(headers), EMPTY_SHA256)
    got = signature("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", "20130524T000000Z",
                    "20130524/us-east-1/s3/aws4_request", canonical)
    assert got == "f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41", got


def xml_error(code, message, extra=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<Error><Code>%s</Code><Message>%s</Message>%s'
            '<RequestId>1</RequestId></Error>' % (code, message, extra)).encode()


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


class Store:
    def __init__(self, mode):
        self.lock = threading.Lock()
        self.buckets = {"b": {}, "other": {}}
        if mode == "capitals":
            self.buckets["Loud"] = {}
        if mode == "manykeys":
            self.buckets["b"] = {"k%04d" % i: b"x" for i in range(2500)}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        if body:
            self.send_header("Content-Type", "application/xml")
        self.end_headers()
        self.wfile.write(body)

    def read_body(self):
        length = int(self.headers.get("Content-Length", "0"))
        if self.server.mode == "sink" and self.command == "PUT":
            digest = hashlib.md5()
            while length > 0:
                piece = self.rfile.read(min(length, 1 << 20))
                if not piece:
                    break
                digest.update(piece)
                length -= len(piece)
            return None, digest.digest()
        body = self.rfile.read(length) if length else b""
        return body, hashlib.md5(body).digest()

    def record(self, path, query, body_length):
        entry = {"method": self.command, "path": path, "query": query, "bodyLength": body_length,
                 "headers": {k.lower(): v for k, v in self.headers.items()}}
        with self.server.record_lock, open(self.server.record_file, "a") as out:
            out.write(json.dumps(entry) + "\n")

    def check_signature(self, raw_path, raw_query, body, md5):
        auth = self.headers.get("Authorization", "")
        match = re.fullmatch(r"AWS4-HMAC-SHA256 Credential=([^/]+)/([^,]+), SignedHeaders=([^,]+), "
                             r"Signature=([0-9a-f]{64})", auth)
        if not match:
            return "AccessDenied", "Missing or malformed Authorization"
        key_id, scope, names, given = match.groups()
        if key_id != KEY_ID:
            return "InvalidAccessKeyId", "The AWS Access Key Id you provided does not exist in our records."
        stamp = self.headers.get("x-amz-date", "")
        try:
            moment = datetime.datetime.strptime(stamp, "%Y%m%dT%H%M%SZ").replace(tzinfo=datetime.timezone.utc)
        except ValueError:
            return "AccessDenied", "Bad x-amz-date"
        if abs((datetime.datetime.now(datetime.timezone.utc) - moment).total_seconds()) > 900:
            return "RequestTimeTooSkewed", "The difference between the request time and the current time is too large."
        if not scope.startswith(stamp[:8] + "/") or not scope.endswith("/s3/aws4_request"):
            return "AuthorizationHeaderMalformed", "Bad credential scope"
        payload = self.headers.get("x-amz-content-sha256", "")
        if payload != "UNSIGNED-PAYLOAD" and (body is None or payload != hashlib.sha256(body).hexdigest()):
            return "XAmzContentSHA256Mismatch", "The provided 'x-amz-content-sha256' header does not match what was computed."
        given_md5 = self.headers.get("Content-MD5")
        if given_md5 is not None and base64.b64decode(given_md5) != md5:
            return "BadDigest", "The Content-MD5 you specified did not match what we received."
        signed = names.split(";")
        if "host" not in signed or "x-amz-date" not in signed:
            return "AccessDenied", "Host and x-amz-date must be signed"
        headers = {k.lower(): v for k, v in self.headers.items()}
        canonical = canonical_request(self.command, raw_path, raw_query, headers, signed, payload)
        if not hmac.compare_digest(signature(SECRET, stamp, scope, canonical), given):
            return "SignatureDoesNotMatch", ("The request signature we calculated does not match the signature "
                                             "you provided. Check your key and signing method.")
        return None

    def route(self, raw_path):
        host = self.headers.get("Host", "").split(":")[0]
        match = re.fullmatch(r"(?:(.+)\.)?s3(?:\.[a-z0-9-]+)?\.amazonaws\.com(?:\.cn)?", host)
        if not match:
            return None, None
        path = urllib.parse.unquote(raw_path)
        if match.group(1):
            return match.group(1), path[1:]
        if path in ("", "/"):
            return "", ""
        bucket, _, key = path[1:].partition("/")
        return bucket, key

    def handle_any(self):
        raw_path, _, raw_query = self.path.partition("?")
        body, md5 = self.read_body()
        self.record(raw_path, raw_query, len(body) if body is not None else -1)
        refusal = self.check_signature(raw_path, raw_query, body, md5)
        if refusal:
            return self.answer(403 if refusal[0] != "AuthorizationHeaderMalformed" else 400, xml_error(*refusal))
        bucket, key = self.route(raw_path)
        if bucket is None:
            return self.answer(400, xml_error("InvalidURI", "Unknown host"))
        query = dict(urllib.parse.parse_qsl(raw_query, keep_blank_values=True))
        store, mode = self.server.store, self.server.mode
        if bucket == "":
            items = "".join("<Bucket><Name>%s</Name><CreationDate>2024-02-03T04:05:06.789Z</CreationDate></Bucket>"
                            % escape(b) for b in sorted(store.buckets))
            return self.answer(200, ('<ListAllMyBucketsResult xmlns="%s"><Owner><ID>1</ID></Owner><Buckets>%s'
                                     '</Buckets></ListAllMyBucketsResult>' % (NS, items)).encode())
        if mode == "nosuchbucket":
            return self.answer(404, xml_error("NoSuchBucket", "The specified bucket does not exist"))
        if self.command == "GET" and "location" in query:
            if mode == "malformed":
                return self.answer(400, xml_error("AuthorizationHeaderMalformed",
                                                  "the region 'us-east-1' is wrong; expecting 'eu-central-1'",
                                                  "<Region>eu-central-1</Region>"))
            return self.answer(200, ('<LocationConstraint xmlns="%s"/>' % NS).encode())
        with store.lock:
            if self.command == "PUT" and key == "":
                store.buckets.setdefault(bucket, {})
                return self.answer(200)
            objects = store.buckets.get(bucket)
            if objects is None:
                return self.answer(404, xml_error("NoSuchBucket", "The specified bucket does not exist"))
            if self.command == "PUT":
                if mode == "upload403":
                    return self.answer(403, xml_error("AccessDenied", "Access Denied"))
                if mode == "upload500":
                    return self.answer(500)
                if mode != "sink":
                    objects[key] = body
                return self.answer(200, headers=[("ETag", '"%s"' % md5.hex())])
            if self.command == "GET" and key == "":
                return self.answer(200, self.listing(objects, query))
            if self.command == "GET" and key in objects:
                return self.answer(200, objects[key])
        return self.answer(404, xml_error("NoSuchKey", "The specified key does not exist."))

    def listing(self, objects, query):
        prefix, marker, delimiter = query.get("prefix", ""), query.get("marker", ""), query.get("delimiter", "")
        if self.server.mode == "stuckpage":
            return ('<ListBucketResult xmlns="%s"><Prefix>%s</Prefix><Marker>%s</Marker><IsTruncated>true'
                    '</IsTruncated></ListBucketResult>' % (NS, escape(prefix), escape(marker))).encode()
        contents, prefixes, truncated, last = [], [], False, ""
        for key in sorted(k for k in objects if k.startswith(prefix) and k > marker):
            if len(contents) + len(prefixes) == 1000:
                truncated = True
                break
            rest = key[len(prefix):]
            if delimiter and delimiter in rest:
                common = prefix + rest[:rest.index(delimiter) + 1]
                if prefixes and prefixes[-1] == common:
                    continue
                if common <= marker:
                    continue
                prefixes.append(common)
                last = common
            else:
                contents.append(key)
                last = key
        items = "".join("<Contents><Key>%s</Key><LastModified>2024-02-03T04:05:06.000Z</LastModified>"
                        "<Size>%d</Size></Contents>" % (escape(k), len(objects[k])) for k in contents)
        items += "".join("<CommonPrefixes><Prefix>%s</Prefix></CommonPrefixes>" % escape(p) for p in prefixes)
        next_marker = "<NextMarker>%s</NextMarker>" % escape(last) if truncated and delimiter else ""
        return ('<ListBucketResult xmlns="%s"><Name>b</Name><Prefix>%s</Prefix><Marker>%s</Marker>%s'
                '<MaxKeys>1000</MaxKeys><IsTruncated>%s</IsTruncated>%s</ListBucketResult>'
                % (NS, escape(prefix), escape(marker), next_marker, "true" if truncated else "false",
                   items)).encode()

    do_GET = do_PUT = handle_any


def main():
    cert, key, record_file, mode = sys.argv[1:5]
    self_check()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    server.record_file, server.record_lock = record_file, threading.Lock()
    server.store, server.mode = Store(mode), mode
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
