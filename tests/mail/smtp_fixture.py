#!/usr/bin/env python3
"""A real SMTP server (aiosmtpd) on 127.0.0.1 for the mail tests.

  smtp_fixture.py OUTDIR [--user U --password P] [--mode MODE]... [--refuse ADDR]...
                  [--mechanisms "LOGIN CRAM-MD5"] [--delay SECONDS]
                  [--tls starttls|implicit [--cert good|wrong-name|expired|untrusted]]

Writes OUTDIR/port when it listens. Each delivered message is saved as
OUTDIR/NNN.eml (the data as received, dots unstuffed) and OUTDIR/NNN.env
(the envelope: "from <addr>" and one "to <addr>" line per recipient).
OUTDIR/events gets one line per authentication ("auth MECHANISM user ok|refused").
Modes: no-ehlo (EHLO refused, so HELO follows), one-line-ehlo, split-ehlo (each EHLO line in its own write, apart in
time), auth-equals (mechanisms announced only as AUTH=...), drop-data (the
first DATA phase is cut off by closing the connection), slow-mail (MAIL FROM
answered after --delay seconds), discard (messages are accepted and not
saved: for benchmarks). Runs until SIGTERM.

With --tls the server offers STARTTLS, or speaks TLS from the start
(implicit), with a certificate made here: OUTDIR/ca.pem is the authority the
test trusts. The certificate is for localhost and 127.0.0.1 and signed by
it (good), or made out to mail.example.org only (wrong-name), out of date
(expired), or signed by another authority (untrusted). Over TLS the auth
event ends in " tls", the envelope in a line "tls", and a finished STARTTLS
handshake is the event "starttls".
"""
import argparse
import asyncio
import hmac
import logging
import os
import signal
import socket
import ssl
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword, TLSSetupException


def parse():
    p = argparse.ArgumentParser()
    p.add_argument("outdir")
    p.add_argument("--user", default="user")
    p.add_argument("--password", default="secret")
    p.add_argument("--mode", action="append", default=[])
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--mechanisms", default=None)
    p.add_argument("--delay", type=float, default=3.0)
    p.add_argument("--tls", choices=["starttls", "implicit"], default=None)
    p.add_argument("--cert", choices=["good", "wrong-name", "expired", "untrusted"], default="good")
    return p.parse_args()


ARGS = parse()
LOCK = threading.Lock()
COUNTER = [0]
DROPPED = [False]


def event(text):
    with LOCK, open(os.path.join(ARGS.outdir, "events"), "a") as f:
        f.write(text + "\n")


def encrypted(server):
    return server.transport is not None and server.transport.get_extra_info("ssl_object") is not None


def auth_event(server, text):
    event(text + (" tls" if encrypted(server) else ""))


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login == ARGS.user.encode()
          and auth_data.password == ARGS.password.encode())
    login = auth_data.login.decode(errors="replace") if isinstance(auth_data, LoginPassword) else "?"
    auth_event(server, f"auth {mechanism} {login} {'ok' if ok else 'refused'}")
    return AuthResult(success=ok)


def make_certificates(outdir, kind):
    """The test's authority (ca.pem) and the server's certificate and key."""
    import datetime
    import ipaddress
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

    now = datetime.datetime.utcnow()
    day = datetime.timedelta(days=1)

    def name(text):
        return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, text)])

    def authority(text):
        key = ec.generate_private_key(ec.SECP256R1())
        usage = x509.KeyUsage(digital_signature=True, content_commitment=False, key_encipherment=False,
                              data_encipherment=False, key_agreement=False, key_cert_sign=True, crl_sign=True,
                              encipher_only=False, decipher_only=False)
        cert = (x509.CertificateBuilder().subject_name(name(text)).issuer_name(name(text))
                .public_key(key.public_key()).serial_number(x509.random_serial_number())
                .not_valid_before(now - day).not_valid_after(now + 30 * day)
                .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
                .add_extension(usage, critical=True)
                .add_extension(x509.SubjectKeyIdentifier.from_public_key(key.public_key()), critical=False)
                .sign(key, hashes.SHA256()))
        return key, cert

    ca_key, ca_cert = authority("Quillon test authority")
    signer_key, signer_cert = authority("Another authority") if kind == "untrusted" else (ca_key, ca_cert)
    if kind == "wrong-name":
        names = [x509.DNSName("mail.example.org")]
    else:
        names = [x509.DNSName("localhost"), x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]
    start, end = (now - 30 * day, now - day) if kind == "expired" else (now - day, now + 30 * day)
    key = ec.generate_private_key(ec.SECP256R1())
    cert = (x509.CertificateBuilder().subject_name(name("fixture mail server")).issuer_name(signer_cert.subject)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(start).not_valid_after(end)
            .add_extension(x509.SubjectAlternativeName(names), critical=False)
            .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
            .add_extension(x509.AuthorityKeyIdentifier.from_issuer_public_key(signer_key.public_key()),
                           critical=False)
            .sign(signer_key, hashes.SHA256()))
    pem = serialization.Encoding.PEM
    with open(os.path.join(outdir, "ca.pem"), "wb") as f:
        f.write(ca_cert.public_bytes(pem))
    with open(os.path.join(outdir, "server.pem"), "wb") as f:
        f.write(cert.public_bytes(pem))
    with open(os.path.join(outdir, "server.key"), "wb") as f:
        f.write(key.private_bytes(pem, serialization.PrivateFormat.PKCS8, serialization.NoEncryption()))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(outdir, "server.pem"), os.path.join(outdir, "server.key"))
    return context


class Handler:
    async def auth_CRAM__MD5(self, server, args):
        challenge = f"<{os.getpid()}.{COUNTER[0]}@fixture>".encode()
        response = await server.challenge_auth(challenge)
        if not isinstance(response, bytes) or b" " not in response:
            auth_event(server, "auth CRAM-MD5 ? refused")
            return AuthResult(success=False, handled=False)
        user, digest = response.rsplit(b" ", 1)
        expected = hmac.new(ARGS.password.encode(), challenge, "md5").hexdigest().encode()
        ok = user == ARGS.user.encode() and hmac.compare_digest(digest, expected)
        auth_event(server, f"auth CRAM-MD5 {user.decode(errors='replace')} {'ok' if ok else 'refused'}")
        if not ok:
            # handled=False makes the server answer the refusal itself.
            return AuthResult(success=False, handled=False)
        return AuthResult(success=True, auth_data=LoginPassword(user, b""))

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if "slow-mail" in ARGS.mode:
            await asyncio.sleep(ARGS.delay)
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in ARGS.refuse:
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if "discard" in ARGS.mode:
            return "250 Message accepted for delivery"
        with LOCK:
            COUNTER[0] += 1
            n = COUNTER[0]
        base = os.path.join(ARGS.outdir, f"{n:03d}")
        with open(base + ".eml.part", "wb") as f:
            f.write(envelope.original_content or b"")
        with open(base + ".env", "w") as f:
            f.write(f"from {envelope.mail_from}\n")
            for rcpt in envelope.rcpt_tos:
                f.write(f"to {rcpt}\n")
            if encrypted(server):
                f.write("tls\n")
        os.rename(base + ".eml.part", base + ".eml")
        return "250 Message accepted for delivery"


class FixtureSMTP(SMTP):
    in_ehlo = False

    async def push(self, status):
        if self.in_ehlo:
            text = status.decode() if isinstance(status, bytes) else status
            if text[4:9] == "AUTH ":
                if ARGS.mechanisms is not None:
                    text = text[:9] + ARGS.mechanisms
                if "auth-equals" in ARGS.mode:
                    text = text[:8] + "=" + text[9:]
            status = text
            if "split-ehlo" in ARGS.mode:
                await asyncio.sleep(0.1)
        await super().push(status)
        if self.in_ehlo and "split-ehlo" in ARGS.mode:
            await self._writer.drain()

    async def smtp_EHLO(self, hostname):
        if "no-ehlo" in ARGS.mode:
            await super().push("502 5.5.1 EHLO not implemented")
            return
        if "one-line-ehlo" in ARGS.mode and hostname:
            self.session.host_name = hostname
            self.session.extended_smtp = True
            await super().push("250 fixture")
            return
        self.in_ehlo = True
        try:
            await super().smtp_EHLO(hostname)
        finally:
            self.in_ehlo = False

    async def smtp_STARTTLS(self, arg):
        await super().smtp_STARTTLS(arg)
        if self._tls_protocol is not None:
            event("starttls")

    async def smtp_DATA(self, arg):
        if "drop-data" in ARGS.mode and not DROPPED[0] and self.envelope.rcpt_tos:
            DROPPED[0] = True
            await super().push("354 End data with <CR><LF>.<CR><LF>")
            await self._reader.readline()
            self.transport.close()
            return
        await super().smtp_DATA(arg)


class QuietTlsFailures(logging.Filter):
    """A handshake the client refuses is what the TLS tests ask for: no trace."""

    def filter(self, record):
        return not (record.exc_info and isinstance(record.exc_info[1], TLSSetupException))


class FixtureController(Controller):
    def factory(self):
        return FixtureSMTP(self.handler, **self.SMTP_kwargs)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    port = free_port()
    tls = {}
    logging.getLogger("mail.log").addFilter(QuietTlsFailures())
    if ARGS.tls:
        context = make_certificates(ARGS.outdir, ARGS.cert)
        tls = {"tls_context": context} if ARGS.tls == "starttls" else {"ssl_context": context}
    controller = FixtureController(Handler(), hostname="127.0.0.1", port=port, authenticator=authenticator,
                                   auth_require_tls=False, auth_exclude_mechanism=["PLAIN"], **tls)
    controller.start()
    with open(os.path.join(ARGS.outdir, "port.part"), "w") as f:
        f.write(str(port))
    os.rename(os.path.join(ARGS.outdir, "port.part"), os.path.join(ARGS.outdir, "port"))
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    while not stop.wait(0.2):
        pass
    # A client that never closed its connection keeps the server's closing
    # waiting for it; every message is already on disk, so the stop gets a
    # few seconds and the process then ends regardless.
    stopper = threading.Thread(target=controller.stop, daemon=True)
    stopper.start()
    stopper.join(5)
    os._exit(0)


main()
