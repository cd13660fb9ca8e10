#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A test's own nginx on 127.0.0.1, over http and https.

Everything lives in a folder of the test's (PREFIX): the files it serves
(PREFIX/www), a certificate authority of its own and the servers'
certificates (PREFIX/certificates, made with openssl, valid for a day), the
configuration, the log of requests and nginx's own files. nginx runs as one
process, as whoever starts it.

Six ports, each serving PREFIX/www with the same redirections:
  http        plain http
  https       https, a certificate for 127.0.0.1 from the test's authority
  http2       the same over https with HTTP/2 offered (ALPN "h2")
  self-signed https, a certificate for 127.0.0.1 that nobody vouches for
  expired     https, the authority's certificate for 127.0.0.1, expired
  wrong-host  https, the authority's certificate for another host
  /hopN/PATH redirects (302) to /hop(N-1)/PATH, /hop1/PATH to /PATH,
  /tohttp/PATH to PATH on the http port, and /sigtohttp/PATH serves PATH
  but redirects a PATH ending in .minisig to the http port.
A file with a ".gz" file beside it is sent as that, "Content-Encoding: gzip",
whatever the request accepts (as some static hosts do).

Trust the authority (PREFIX/certificates/ca.pem) only inside the test.

As a program: nginx_server.py PREFIX starts it, prints one line
"ports http=N https=N http2=N self-signed=N expired=N wrong-host=N", and stops it
when its standard input ends.
"""
import os
import signal
import socket
import subprocess
import sys
import time

PORT_NAMES = ("http", "https", "http2", "self-signed", "expired", "wrong-host")
HOPS = 6

CONFIG = """daemon off;
master_process off;
worker_processes 1;
pid nginx.pid;
error_log stderr warn;
events {{
    worker_connections 256;
}}
http {{
    log_format requests '$server_port $request_method $request_uri $status';
    access_log requests.log requests;
    log_format protocols '$server_port $request_uri $server_protocol';
    access_log protocols.log protocols;
    client_body_temp_path temp/body;
    proxy_temp_path temp/proxy;
    fastcgi_temp_path temp/fastcgi;
    uwsgi_temp_path temp/uwsgi;
    scgi_temp_path temp/scgi;
    types {{
        text/html htm html;
    }}
    default_type application/octet-stream;
    sendfile on;
    gzip_static always;
    root {prefix}/www;
{servers}
}}
"""


def _redirections(http_port):
    lines = [f"        location ~ ^/hop1/(.*)$ {{ return 302 /$1; }}"]
    for n in range(2, HOPS + 1):
        lines.append(f"        location ~ ^/hop{n}/(.*)$ {{ return 302 /hop{n - 1}/$1; }}")
    lines.append(f"        location ~ ^/tohttp/(.*)$ {{ return 302 http://127.0.0.1:{http_port}/$1; }}")
    lines.append(f"        location ~ ^/sigtohttp/(.*[.]minisig)$ {{ return 302 http://127.0.0.1:{http_port}/$1; }}")
    lines.append("        location ~ ^/sigtohttp/(.*)$ { try_files /$1 =404; }")
    return "\n".join(lines)


def _server(port, certificate, redirections, http2=False):
    tls = ""
    if certificate:
        tls = (f" ssl{' http2' if http2 else ''};\n        ssl_certificate certificates/{certificate}.pem;\n"
               f"        ssl_certificate_key certificates/{certificate}.key")
    return f"    server {{\n        listen 127.0.0.1:{port}{tls};\n{redirections}\n    }}"


def _openssl(*arguments, cwd):
    subprocess.run(["openssl", *arguments], cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_certificates(folder):
    """The authority and the four servers' certificates, in `folder`."""
    os.makedirs(folder, exist_ok=True)
    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"]
    _openssl("req", "-x509", *key, "-keyout", "ca.key", "-out", "ca.pem", "-days", "1",
             "-subj", "/CN=Calvane test authority", cwd=folder)
    _openssl("req", "-x509", *key, "-keyout", "self-signed.key", "-out", "self-signed.pem", "-days", "1",
             "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", cwd=folder)
    # Issued by the authority: a day from now, or (expired) ended a day ago.
    for name, days, names in (("good", "1", "IP:127.0.0.1,DNS:localhost"),
                              ("expired", "-1", "IP:127.0.0.1,DNS:localhost"),
                              ("wrong-host", "1", "DNS:update.example.invalid")):
        _openssl("req", *key, "-keyout", f"{name}.key", "-out", f"{name}.csr", "-subj", "/CN=" + names.split(":")[1].split(",")[0],
                 cwd=folder)
        with open(os.path.join(folder, f"{name}.ext"), "w") as f:
            f.write(f"subjectAltName={names}\nbasicConstraints=CA:FALSE\n")
        _openssl("x509", "-req", "-in", f"{name}.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                 "-days", days, "-extfile", f"{name}.ext", "-out", f"{name}.pem", cwd=folder)


def _free_ports(count):
    sockets = []
    try:
        for _ in range(count):
            s = socket.socket()
            s.bind(("127.0.0.1", 0))
            sockets.append(s)
        return [s.getsockname()[1] for s in sockets]
    finally:
        for s in sockets:
            s.close()


def _accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=5):
            return True
    except OSError:
        return False


class Nginx:
    """The test's nginx in `prefix`; start() it, stop() it."""

    def __init__(self, prefix):
        self.prefix = os.path.abspath(prefix)
        self.www = os.path.join(self.prefix, "www")
        self.ca = os.path.join(self.prefix, "certificates", "ca.pem")
        self.ports = {}
        self.process = None

    def url(self, port_name, path):
        scheme = "http" if port_name == "http" else "https"
        return f"{scheme}://127.0.0.1:{self.ports[port_name]}{path}"

    def start(self):
        for folder in ("www", "temp"):
            os.makedirs(os.path.join(self.prefix, folder), exist_ok=True)
        if not os.path.exists(self.ca):
            make_certificates(os.path.join(self.prefix, "certificates"))
        # A port chosen free may be taken before nginx binds it: then again.
        for _ in range(10):
            self.ports = dict(zip(PORT_NAMES, _free_ports(len(PORT_NAMES))))
            redirections = _redirections(self.ports["http"])
            servers = "\n".join(_server(self.ports[name], None if name == "http" else
                                        ("good" if name in ("https", "http2") else name), redirections,
                                        http2=name == "http2")
                                for name in PORT_NAMES)
            with open(os.path.join(self.prefix, "nginx.conf"), "w") as f:
                f.write(CONFIG.format(prefix=self.prefix, servers=servers))
            log = open(os.path.join(self.prefix, "nginx.err"), "w")
            self.process = subprocess.Popen(["nginx", "-p", self.prefix + "/", "-c", "nginx.conf", "-e", "stderr"],
                                            cwd=self.prefix, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
            log.close()
            while self.process.poll() is None and not all(_accepts(p) for p in self.ports.values()):
                time.sleep(0.02)
            if self.process.poll() is None:
                return self
            with open(os.path.join(self.prefix, "nginx.err")) as f:
                errors = f.read()
            if "Address already in use" not in errors:
                raise RuntimeError(f"nginx did not start: {errors}")
        raise RuntimeError("nginx found no free ports")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGQUIT)
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def protocols(self):
        """The protocol of each request served so far, in order: (port name, path, protocol)."""
        names = {str(port): name for name, port in self.ports.items()}
        try:
            with open(os.path.join(self.prefix, "protocols.log")) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return []
        return [(names.get(port, port), path, protocol)
                for port, path, protocol in (line.split(" ", 2) for line in lines)]

    def requests(self):
        """The requests served so far, in order: (port name, method, path, status)."""
        names = {str(port): name for name, port in self.ports.items()}
        try:
            with open(os.path.join(self.prefix, "requests.log")) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return []
        return [(names.get(port, port), method, path, int(status))
                for port, method, path, status in (line.split(" ", 3) for line in lines)]


def main():
    server = Nginx(sys.argv[1]).start()
    try:
        print("ports " + " ".join(f"{name}={port}" for name, port in server.ports.items()), flush=True)
        sys.stdin.read()
    finally:
        server.stop()


if __name__ == "__main__":
    main()
