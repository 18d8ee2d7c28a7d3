"""A real SMTP server on a free loopback port for the mail tests.

Prints the port on the first line, then stores every message it takes in FOLDER as N.eml
(the DATA exactly as received) and N.json (envelope sender and recipients, and the To: header
as a mail reader parses it: "name|address" per mailbox, "defect" when it finds a fault).
Recipients beginning with "refused" are refused.
"""
import asyncio
import email
import email.policy
import json
import os
import sys

from aiosmtpd.smtp import SMTP


def to_header(content):
    try:
        to = email.message_from_bytes(content, policy=email.policy.default)["To"]
        if to is None:
            return []
        if to.defects:
            return ["defect"]
        return [f"{a.display_name}|{a.addr_spec}" for a in to.addresses]
    except Exception:
        return ["defect"]


class Sink:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("refused"):
            return "550 5.1.1 no such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        with open(base + ".json", "w") as f:
            json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                       "to_header": to_header(envelope.original_content)}, f)
        with open(base + ".tmp", "wb") as f:
            f.write(envelope.original_content)
        os.rename(base + ".tmp", base + ".eml")
        return "250 OK"


async def main(folder):
    sink = Sink(folder)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(lambda: SMTP(sink), "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


asyncio.run(main(sys.argv[1]))
