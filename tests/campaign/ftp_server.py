#!/usr/bin/python3
"""An FTP server for the upload tests and the upload bench.

Listens on 127.0.0.1 at a free port, serves one account whose home is the given
folder, prints "PORT <number>" on its first line of output once it accepts
connections, and runs until it is terminated.

Modes:
  plain  pyftpdlib, no TLS
  tls    pyftpdlib with explicit TLS (AUTH TLS) from --cert/--key; with
         --require-tls it refuses to log in or move data without it
  slow   pyftpdlib, every reply held back by --delay seconds
  stall  greets, then never answers again (a server that stops answering)
  auth-silent         greets, answers AUTH with 234 and then stays silent, so the
                      client waits in its TLS handshake
  refuse-auth-silent  greets, refuses AUTH with 500 (as a plain FTP server does) and
                      then answers nothing more
  stor-silent         pyftpdlib, but the reply to a stored file (226) is never sent
  closed-data         logs in anyone and names, for the data connection, a port on
                      which nothing listens (printed as "DATAPORT <number>")

The silent modes print "PHASE <name>" once the client has reached the wait
("PHASE auth": in its TLS handshake, "PHASE stor": for the stored file's reply,
"PHASE held": for the answer to its first command, once per connection).

With --commands FILE every command line that the server receives (pyftpdlib
modes) is appended to FILE.
"""

import argparse
import os
import socket
import sys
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


def run_scripted(args):
    """A server of a few lines for the modes that pyftpdlib cannot play."""
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    announce(listener.getsockname()[1])

    def closed_port():
        probe = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
        probe.close()
        return port

    def serve_closed_data(conn):
        port = closed_port()
        print("DATAPORT %d" % port, flush=True)
        replies = {
            b"USER": b"331 Password required.",
            b"PASS": b"230 Logged in.",
            b"PWD": b'257 "/" is the current directory.',
            b"TYPE": b"200 Type set.",
            b"EPSV": b"229 Entering extended passive mode (|||%d|)." % port,
            b"PASV": b"227 Entering passive mode (127,0,0,1,%d,%d)." % (port // 256, port % 256),
            b"QUIT": b"221 Goodbye.",
        }
        for line in conn.makefile("rb"):
            verb = line.split()[0].upper() if line.split() else b""
            conn.sendall(replies.get(verb, b"502 Command not implemented.") + b"\r\n")
            if verb == b"QUIT":
                break
        conn.close()

    def serve(conn):
        conn.sendall(b"220 Tintwork test server ready.\r\n")
        if args.mode == "closed-data":
            serve_closed_data(conn)
            return
        lines = conn.makefile("rb")
        for line in lines:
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


def make_handler(args):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.home, perm="elradfmwMT")

    if args.mode == "tls":
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class DataHandler(TLS_DTPHandler):
            # pyftpdlib closes a data channel that is readable before its
            # transfer command has arrived; during the TLS handshake the
            # channel must stay readable, or the handshake is cut off.
            def readable(self):
                if self._ssl_accepting:
                    return True
                return super().readable()

        class Handler(TLS_FTPHandler):
            pass

        Handler.certfile = args.cert
        Handler.keyfile = args.key
        Handler.dtp_handler = DataHandler
        Handler.tls_control_required = args.require_tls
        Handler.tls_data_required = args.require_tls
    elif args.mode == "slow":
        class Handler(FTPHandler):
            def respond(self, resp, logfun=None):
                time.sleep(args.delay)
                if logfun is None:
                    super().respond(resp)
                else:
                    super().respond(resp, logfun)
    elif args.mode == "stor-silent":
        class Handler(FTPHandler):
            def respond(self, resp, logfun=None):
                if resp.startswith("226"):
                    phase("stor")  # the file is stored; its reply never goes
                    return
                if logfun is None:
                    super().respond(resp)
                else:
                    super().respond(resp, logfun)
    else:
        class Handler(FTPHandler):
            pass

    if args.commands:
        # Every command line as received, so tests can tell what the client sent.
        received = Handler.pre_process_command

        def pre_process_command(self, line, cmd, arg):
            with open(args.commands, "a") as log:
                log.write(line + "\n")
            return received(self, line, cmd, arg)

        Handler.pre_process_command = pre_process_command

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
    parser.add_argument("--mode", choices=["plain", "tls", "slow", "stall", "auth-silent",
                                           "refuse-auth-silent", "stor-silent", "closed-data"],
                        default="plain")
    parser.add_argument("--home", default=".")
    parser.add_argument("--user", default="tintwork")
    parser.add_argument("--password", default="")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--delay", type=float, default=0.5)
    parser.add_argument("--require-tls", action="store_true")
    parser.add_argument("--commands", help="file to which every command line received is appended")
    args = parser.parse_args()
    exit_with_parent()
    if args.mode == "stall":
        run_stall(args)
    elif args.mode in ("auth-silent", "refuse-auth-silent", "closed-data"):
        run_scripted(args)
    else:
        run_ftp(args)


if __name__ == "__main__":
    main()
