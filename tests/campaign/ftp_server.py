#!/usr/bin/python3
"""An FTP server for the upload tests and the upload bench.

Listens on 127.0.0.1 at a free port, serves one account whose home is the given
folder, prints "PORT <number>" on its first line of output once it accepts
connections, and runs until it is terminated.

Modes:
  ftp                 pyftpdlib
  slow                pyftpdlib, every reply held back by --delay seconds
  stor-silent         pyftpdlib, but the reply to a stored file (226) is never sent
  closed-data         pyftpdlib, but it names, for the data connection, a port on
                      which nothing listens (printed as "DATAPORT <number>")
  stall               greets, then never answers again (a server that stops answering)
  auth-silent         greets, answers AUTH with 234 and then stays silent, so the
                      client waits in its TLS handshake
  refuse-auth-silent  greets, refuses AUTH with 500 (as a plain FTP server does) and
                      then answers nothing more

With --tls-dir DIR the pyftpdlib modes take explicit TLS (AUTH TLS) and require it
for the login and for every data connection. Their certificate, for 127.0.0.1, is
DIR/cert.pem, which a client trusts as its CAFile; openssl makes it (and
DIR/key.pem) when it is not there yet. Without --tls-dir they speak plain FTP.

The silent modes print "PHASE <name>" once the client has reached the wait
("PHASE auth": in its TLS handshake, "PHASE stor": for the stored file's reply,
"PHASE held": for the answer to its first command, once per connection).

With --commands FILE every command line that the server receives is appended to
FILE.
"""

import argparse
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time


def exit_with_parent():
    """Ends this server when the program that started it has gone, however it went."""
    parent = os.getppid()

    def watch():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch, daemon=True).start()


def announce(port):
    print("PORT %d" % port, flush=True)


def run_stall(args):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    announce(listener.getsockname()[1])

    def hold(conn):
        conn.sendall(b"220 Ready, but not for long.\r\n")
        lines = conn.makefile("rb")
        if lines.readline():
            phase("held")  # its first command is never answered
        while conn.recv(4096):  # held open
            pass

    while True:
        conn, _ = listener.accept()
        threading.Thread(target=hold, args=(conn,), daemon=True).start()


def phase(name):
    print("PHASE %s" % name, flush=True)


def log_command(args, line):
    if args.commands:
        with open(args.commands, "a") as log:
            log.write(line + "\n")


def closed_port():
    """A port on 127.0.0.1 on which nothing listens."""
    probe = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def certificate(folder):
    """The certificate and key in the folder, made by openssl when not there yet."""
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    if not os.path.exists(cert):
        os.makedirs(folder, exist_ok=True)
        draft = tempfile.mkdtemp(dir=folder)
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                        "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                        os.path.join(draft, "key.pem"), "-out", os.path.join(draft, "cert.pem"),
                        "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                        "subjectAltName=IP:127.0.0.1"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The key first: a certificate in place says that both are there.
        os.replace(os.path.join(draft, "key.pem"), key)
        os.replace(os.path.join(draft, "cert.pem"), cert)
        os.rmdir(draft)
    return cert, key


def run_scripted(args):
    """A server of a few lines for the modes that pyftpdlib cannot play."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    announce(listener.getsockname()[1])

    def serve(conn):
        conn.sendall(b"220 Tintwork test server ready.\r\n")
        lines = conn.makefile("rb")
        for line in lines:
            log_command(args, line.decode("utf-8", "replace").rstrip("\r\n"))
            if not line.upper().startswith(b"AUTH"):
                continue  # silent from here on
            if args.mode == "auth-silent":
                conn.sendall(b"234 AUTH TLS successful.\r\n")
                if conn.recv(4096):  # the handshake's first message, never answered
                    phase("auth")
                break
            conn.sendall(b"500 AUTH not understood.\r\n")
        while conn.recv(4096):  # held open, never answered
            pass

    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


def base_handler(args):
    """pyftpdlib's handler, with TLS required when the server has a certificate."""
    from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler

    if not args.tls_dir:
        class Plain(FTPHandler):
            pass
        return Plain

    class DataHandler(TLS_DTPHandler):
        # pyftpdlib closes a data channel that is readable before its
        # transfer command has arrived; during the TLS handshake the
        # channel must stay readable, or the handshake is cut off.
        def readable(self):
            if self._ssl_accepting:
                return True
            return super().readable()

    class Secure(TLS_FTPHandler):
        pass

    Secure.certfile, Secure.keyfile = certificate(args.tls_dir)
    Secure.dtp_handler = DataHandler
    Secure.tls_control_required = True
    Secure.tls_data_required = True
    return Secure


def make_handler(args):
    from pyftpdlib.authorizers import DummyAuthorizer

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.home, perm="elradfmwMT")
    base = base_handler(args)

    class Handler(base):
        def respond(self, resp, logfun=None):
            if args.mode == "slow":
                time.sleep(args.delay)
            if args.mode == "stor-silent" and resp.startswith("226"):
                phase("stor")  # the file is stored; its reply never goes
                return
            if logfun is None:
                super().respond(resp)
            else:
                super().respond(resp, logfun)

        def pre_process_command(self, line, cmd, arg):
            # Every command line as received, so tests can tell what the client sent.
            log_command(args, line)
            return super().pre_process_command(line, cmd, arg)

    if args.mode == "closed-data":
        port = closed_port()

        def ftp_EPSV(self, line):
            print("DATAPORT %d" % port, flush=True)
            self.respond("229 Entering extended passive mode (|||%d|)." % port)

        def ftp_PASV(self, line):
            print("DATAPORT %d" % port, flush=True)
            self.respond("227 Entering passive mode (127,0,0,1,%d,%d)." % (port // 256, port % 256))

        Handler.ftp_EPSV = ftp_EPSV
        Handler.ftp_PASV = ftp_PASV

    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = 0.1  # a refused login answers (nearly) at once
    Handler.banner = "Tintwork test server ready."
    Handler.passive_ports = None
    return Handler


def run_ftp(args):
    import logging

    from pyftpdlib.servers import FTPServer

    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)
    server = FTPServer(("127.0.0.1", 0), make_handler(args))
    announce(server.socket.getsockname()[1])
    server.serve_forever(handle_exit=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", choices=["ftp", "slow", "stor-silent", "closed-data", "stall",
                                           "auth-silent", "refuse-auth-silent"],
                        default="ftp")
    parser.add_argument("--home", default=".")
    parser.add_argument("--user", default="tintwork")
    parser.add_argument("--password", default="")
    parser.add_argument("--tls-dir", help="folder of the certificate; TLS is then required")
    parser.add_argument("--delay", type=float, default=0.5)
    parser.add_argument("--commands", help="file to which every command line received is appended")
    args = parser.parse_args()
    exit_with_parent()
    if args.mode == "stall":
        run_stall(args)
    elif args.mode in ("auth-silent", "refuse-auth-silent"):
        run_scripted(args)
    else:
        run_ftp(args)


if __name__ == "__main__":
    main()
