"""An SFTP server for the connection tests, on 127.0.0.1 with a port of its own choosing.

Usage: asyncssh_peer.py FOLDER LOGIN
The server has an ECDSA and an Ed25519 host key; only the Ed25519 one is published.
FOLDER holds "password" (the one password accepted), "authorized_keys" (for LOGIN publickey) and "root",
the files served; the server writes its host key's public line to "hostkey.pub", one line per login
request and attempt to "attempts.log", and prints its port on standard output once it listens.
LOGIN is "password", "kbdint1" (keyboard-interactive, one prompt), "kbdint2" (two prompts, never
accepted) or "publickey".

Below "root", the folder "odd" lists made-up entries (a 256-byte name, a name that is not UTF-8, an
entry without permissions or size, a link that cannot be read), "many" lists 10,000 made-up files, and
a write to any file whose name begins with "stall" is never answered.
"""
import asyncio
import os
import sys
import warnings

warnings.filterwarnings("ignore")
import asyncssh  # noqa: E402
from asyncssh import SFTPAttrs, SFTPName  # noqa: E402

FOLDER, LOGIN = sys.argv[1], sys.argv[2]
ROOT = os.path.join(FOLDER, "root")
with open(os.path.join(FOLDER, "password"), encoding="utf-8") as f:
    PASSWORD = f.read()


def record(what):
    with open(os.path.join(FOLDER, "attempts.log"), "a", encoding="utf-8") as log:
        log.write(what + "\n")


class PeerServer(asyncssh.SSHServer):
    def begin_auth(self, username):
        record("begin " + username)
        return True

    def password_auth_supported(self):
        return LOGIN == "password"

    def validate_password(self, username, password):
        record("password")
        return password == PASSWORD

    def kbdint_auth_supported(self):
        return LOGIN in ("kbdint1", "kbdint2")

    def get_kbdint_challenge(self, username, lang, submethods):
        prompts = [("Password: ", False)]
        if LOGIN == "kbdint2":
            prompts.append(("Verification code: ", False))
        return "", "", "", prompts

    def validate_kbdint_response(self, username, responses):
        record("kbdint")
        return LOGIN == "kbdint1" and list(responses) == [PASSWORD]

    def public_key_auth_supported(self):
        return LOGIN == "publickey"

    def validate_public_key(self, username, key):
        record("publickey")
        return super().validate_public_key(username, key)


class PeerSFTP(asyncssh.SFTPServer):
    def __init__(self, chan):
        super().__init__(chan, chroot=ROOT)
        self.stalled = set()

    def listdir(self, path):
        name = os.path.basename(path.rstrip(b"/"))
        if name == b"odd":
            plain = SFTPAttrs(permissions=0o100644, size=3, atime=0, mtime=1_000_000_000)
            return [
                SFTPName(b".", attrs=SFTPAttrs(permissions=0o40755)),
                SFTPName(b"..", attrs=SFTPAttrs(permissions=0o40755)),
                SFTPName(b"n" * 256, attrs=plain),
                SFTPName(b"caf\xe9", attrs=plain),
                SFTPName(b"bare", attrs=SFTPAttrs()),
                SFTPName(b"dangling", attrs=SFTPAttrs(permissions=0o120777)),
            ]
        if name == b"many":
            return [SFTPName(b"file%05d" % i, attrs=SFTPAttrs(permissions=0o100644, size=i)) for i in range(10000)]
        return super().listdir(path)

    def readlink(self, path):
        if path.endswith(b"/dangling"):
            raise asyncssh.SFTPNoSuchFile("cannot read the link")
        return super().readlink(path)

    def open(self, path, pflags, attrs):
        handle = super().open(path, pflags, attrs)
        if os.path.basename(path).startswith(b"stall"):
            self.stalled.add(id(handle))
        return handle

    def write(self, file_obj, offset, data):
        if id(file_obj) in self.stalled:
            return asyncio.get_running_loop().create_future()
        return super().write(file_obj, offset, data)


async def main():
    # Two host keys, the one clients prefer by default (ECDSA) first; only the other is published, so a
    # client that knows it must ask for it.
    ecdsa = asyncssh.generate_private_key("ecdsa-sha2-nistp256")
    key = asyncssh.generate_private_key("ssh-ed25519")
    with open(os.path.join(FOLDER, "hostkey.pub"), "wb") as f:
        f.write(key.export_public_key("openssh"))
    options = {}
    if LOGIN == "publickey":
        options["authorized_client_keys"] = os.path.join(FOLDER, "authorized_keys")
    server = await asyncssh.create_server(
        PeerServer, "127.0.0.1", 0, server_host_keys=[ecdsa, key], sftp_factory=PeerSFTP, **options
    )
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.wait_closed()


asyncio.run(main())
