"""The campaign's real FTP server for the tests: scripts/campaign-server on 127.0.0.1
at a free port, with a certificate made for the test and the shipped account."""
import configparser
import ftplib
import os
import select
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import time

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(SOURCE_DIR, "scripts", "campaign-server")
SHIPPED_INI = os.path.join(SOURCE_DIR, "resources", "campaign.ini")
# Who owns the entries when the test runs as root: the server refuses a root-owned folder.
NOBODY = 65534


class ServerFailure(Exception):
    pass


def shipped_account():
    ini = configparser.ConfigParser(interpolation=None)
    ini.read(SHIPPED_INI, encoding="utf-8")
    return ini["Server"]["User"], ini["Server"]["Password"]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


def make_certificates(folder, address="127.0.0.1", key="rsa:2048"):
    """A root authority, an intermediate one and the server's certificate for the
    address, as a public authority signs them: gives the root's file, the server's
    full chain (its certificate, then the intermediate's) and its key (of the kind
    openssl's -newkey names: "rsa:2048", or "ec" for certbot's default P-256)."""
    curve = ["-pkeyopt", "ec_paramgen_curve:P-256"] if key == "ec" else []
    def path(name):
        return os.path.join(folder, name)

    def certify(subject, name, issuer, extensions):
        with open(path("extensions.cnf"), "w", encoding="ascii") as f:
            f.write(extensions)
        openssl("req", "-new", "-newkey", key, *curve, "-nodes", "-keyout", path(f"{name}.key"),
                "-out", path("request.pem"), "-subj", f"/CN={subject}")
        openssl("x509", "-req", "-in", path("request.pem"), "-CA", path(f"{issuer}.pem"),
                "-CAkey", path(f"{issuer}.key"), "-days", "2", "-out", path(f"{name}.pem"),
                "-set_serial", str(int.from_bytes(os.urandom(8), "big")),
                "-extfile", path("extensions.cnf"))

    openssl("req", "-x509", "-newkey", key, *curve, "-nodes", "-keyout", path("root.key"),
            "-out", path("root.pem"), "-days", "2", "-subj", "/CN=Tintwork test root",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    certify("Tintwork test intermediate", "intermediate", "root",
          "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n")
    certify(address, "server", "intermediate",
          f"subjectAltName=IP:{address}\nextendedKeyUsage=serverAuth\n")
    with open(path("fullchain.pem"), "wb") as chain:
        for part in ("server.pem", "intermediate.pem"):
            with open(path(part), "rb") as f:
                chain.write(f.read())
    return path("root.pem"), path("fullchain.pem"), path("server.key")


class CampaignServer:
    """Started on construction with the script's options beside the test's own;
    stop() ends it with a signal and gives its exit status, start() starts it again
    on the same folders."""

    def __init__(self, options=(), ready_within=60, as_nobody=False, key="rsa:2048"):
        """as_nobody: the script runs as nobody (when the test runs as root), without
        the chroot that only a server started as root has; key: the certificates'
        kind of key (see make_certificates)."""
        self.tmp = tempfile.mkdtemp(prefix="tw-campaign-server-")
        os.chmod(self.tmp, 0o755)  # the sessions run as the entries' owner, not root
        self.entries = os.path.join(self.tmp, "entries")
        self.versions = os.path.join(self.tmp, "entries.server", "versions")
        os.mkdir(self.entries, 0o755)
        if os.geteuid() == 0:
            os.chown(self.entries, NOBODY, NOBODY)
        self.ca, self.cert, self.key = make_certificates(self.tmp, key=key)
        self.port = free_port()
        self.options = list(options)
        self.user = []
        if as_nobody and os.geteuid() == 0:
            for folder, _, files in os.walk(self.tmp):
                for name in [folder, *(os.path.join(folder, f) for f in files)]:
                    os.chown(name, NOBODY, NOBODY)
            self.user = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"]
        self.log = open(os.path.join(self.tmp, "server.log"), "a+")
        self.start(ready_within)

    def start(self, ready_within=60):
        self.proc = subprocess.Popen(
            [*self.user, SCRIPT, "--entries", self.entries, "--port", str(self.port),
             "--cert", self.cert, "--key", self.key, *self.options],
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        if not self._ready(ready_within):
            self.stop()
            raise ServerFailure(f"the campaign server did not start:\n{self.server_log()}")

    def _ready(self, timeout):
        deadline = time.time() + timeout
        while time.time() < deadline:
            readable, _, _ = select.select([self.proc.stdout], [], [], 0.5)
            if readable:
                line = self.proc.stdout.readline()
                if not line:
                    return False
                if line.split() == ["READY", "127.0.0.1", str(self.port)]:
                    return True
        return False

    def server_log(self):
        self.log.flush()
        self.log.seek(0)
        return self.log.read()

    def goodbyes(self):
        """How many sessions have ended so far (the start's own probe among them)."""
        return self.server_log().count("FTP session closed.")

    def wait_goodbye(self, after, timeout=60):
        """Waits for a session's end beyond the first `after`."""
        deadline = time.time() + timeout
        while self.goodbyes() <= after:
            if time.time() > deadline:
                raise ServerFailure("no session ended")
            time.sleep(0.1)

    def entry(self, name):
        """The bytes of the entry of that name in the entries folder; None when there is none."""
        try:
            with open(os.path.join(self.entries, name), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def wait_entry(self, name, data, timeout=30):
        """Waits until the entry of that name holds `data`: the server puts an upload
        in the entries folder a moment after it has ended. Gives what it last held."""
        deadline = time.time() + timeout
        while self.entry(name) != data and time.time() < deadline:
            time.sleep(0.05)
        return self.entry(name)

    def accepts(self):
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=5):
                return True
        except OSError:
            return False

    def stop(self, sig=signal.SIGTERM, timeout=30):
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None

    def close(self):
        self.stop()
        self.log.close()
        shutil.rmtree(self.tmp, ignore_errors=True)


class ReusingFtpTls(ftplib.FTP_TLS):
    """ftplib over explicit TLS, reusing the control connection's TLS session for the
    data connections, as the server requires (so does libcurl)."""

    def ntransfercmd(self, cmd, rest=None):
        conn, size = ftplib.FTP.ntransfercmd(self, cmd, rest)
        if self._prot_p:
            conn = self.context.wrap_socket(conn, server_hostname=self.host,
                                            session=self.sock.session)
        return conn, size


def tls_client(server, user=None, password=None, source="127.0.0.1", cafile=None):
    """Logged in over TLS, data protected, from the source address (any of 127.0.0.0/8
    is this machine's, and the server sees it as the player's) with the test's root
    authority alone to check the server's certificate."""
    shipped_user, shipped_password = shipped_account()
    context = ssl.create_default_context(cafile=cafile or server.ca)
    client = ReusingFtpTls(context=context, timeout=30, source_address=(source, 0))
    client.connect("127.0.0.1", server.port)
    client.login(user or shipped_user, password or shipped_password)
    client.prot_p()
    return client


def run_test(server, test, failures):
    """Runs test(server), then closes the server: 0 when it passed, 1 after one
    of `failures`, told with the server's log."""
    try:
        test(server)
    except failures as e:
        print(f"FAILED: {e}\n--- server log ---\n{server.server_log()}", file=sys.stderr)
        return 1
    finally:
        server.close()
    return 0
