"""Runs a command beside an https server on 127.0.0.1 whose certificate nobody trusts:
a self-signed one for localhost and 127.0.0.1, made for the run. The command finds the
server's address in ZELBO_TLS_NEWS_URL and the body it serves in ZELBO_TLS_NEWS_BODY,
and this script exits with the command's status (77, skipped, without openssl)."""
import http.server
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import threading

BODY = b"news over TLS"

if len(sys.argv) < 2:
    sys.exit("usage: with_tls_server.py command [argument...]")
openssl = shutil.which("openssl")
if not openssl:
    print("no openssl to make a certificate with")
    sys.exit(77)


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(BODY)))
        self.end_headers()
        self.wfile.write(BODY)

    def log_message(self, *args):
        pass


with tempfile.TemporaryDirectory() as folder:
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run([openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"],
                   check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    # A client that turns the certificate down ends its handshake in accept, which the
    # server shrugs off.
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    environment = dict(os.environ, ZELBO_TLS_NEWS_URL=f"https://127.0.0.1:{server.server_address[1]}/news.txt",
                       ZELBO_TLS_NEWS_BODY=BODY.decode())
    try:
        status = subprocess.run(sys.argv[1:], env=environment).returncode
    finally:
        server.shutdown()
sys.exit(status)
