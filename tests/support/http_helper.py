# An HTTP server for what Apache does not do on cue, on 127.0.0.1 and a free port (printed first):
#   /stall              starts a large answer, sends a little of it, then goes silent
#   /silent             accepts the request and never answers
#   /status/<code>      answers with the status
#   /auth/<file>        asks for the Basic log-in user:password of the command line (realm "feeds")
#   /nolength/<file>    serves the file without naming its length to HEAD, and honours "Range: bytes=a-b"
#   /<file>             serves the file of the document folder, typed by its extension
# Every request's path and headers are appended to the log, one JSON object a line.
import base64, http.server, json, os, sys, time

root, log, user, password = sys.argv[1:5]
TYPES = {'.rss': 'application/rss+xml', '.atom': 'application/atom+xml', '.html': 'text/html',
         '.xml': 'application/xml'}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def record(self):
        with open(log, 'a') as f:
            f.write(json.dumps({'path': self.path, 'headers': dict(self.headers.items())}) + '\n')

    def answer(self, status, body=b'', headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def serve_file(self, name):
        try:
            with open(os.path.join(root, os.path.basename(name)), 'rb') as f:
                data = f.read()
        except OSError:
            self.answer(404, b'missing')
            return
        kind = TYPES.get(os.path.splitext(name)[1], 'application/octet-stream')
        self.answer(200, data, [('Content-Type', kind)])

    def file_data(self, name):
        try:
            with open(os.path.join(root, os.path.basename(name)), 'rb') as f:
                return f.read()
        except OSError:
            return None

    def serve_range(self, name):
        data = self.file_data(name)
        if data is None:
            self.answer(404, b'missing')
            return
        kind = TYPES.get(os.path.splitext(name)[1], 'application/octet-stream')
        wanted = self.headers.get('Range', '')
        if not wanted.startswith('bytes='):
            self.answer(200, data, [('Content-Type', kind)])
            return
        first, last = (int(part) for part in wanted[len('bytes='):].split('-'))
        last = min(last, len(data) - 1)
        self.answer(206, data[first:last + 1],
                    [('Content-Type', kind), ('Content-Range', f'bytes {first}-{last}/{len(data)}')])

    def do_HEAD(self):
        self.record()
        if self.path == '/silent':
            time.sleep(3600)
            return
        name = self.path[len('/nolength/'):] if self.path.startswith('/nolength/') else self.path[1:]
        data = self.file_data(name)
        if data is None:
            self.send_response(404)
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        self.send_response(200)
        self.send_header('Content-Type', TYPES.get(os.path.splitext(name)[1], 'application/octet-stream'))
        if not self.path.startswith('/nolength/'):
            self.send_header('Content-Length', str(len(data)))
        self.send_header('Connection', 'close')
        self.close_connection = True
        self.end_headers()

    def do_GET(self):
        self.record()
        if self.path.startswith('/nolength/'):
            self.serve_range(self.path[len('/nolength/'):])
            return
        if self.path == '/silent':
            time.sleep(3600)
            return
        if self.path == '/stall':
            self.send_response(200)
            self.send_header('Content-Type', 'application/rss+xml')
            self.send_header('Content-Length', '100000')
            self.end_headers()
            self.wfile.write(b'<?xml version="1.0"?>')
            self.wfile.flush()
            time.sleep(600)
        elif self.path.startswith('/status/'):
            self.answer(int(self.path.split('/')[2]), b'server text')
        elif self.path.startswith('/auth/'):
            expected = 'Basic ' + base64.b64encode(f'{user}:{password}'.encode()).decode()
            if self.headers.get('Authorization') != expected:
                self.answer(401, b'no', [('WWW-Authenticate', 'Basic realm="feeds"')])
            else:
                self.serve_file(self.path[len('/auth/'):])
        else:
            self.serve_file(self.path[1:])

    def log_message(self, *arguments):
        pass


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
