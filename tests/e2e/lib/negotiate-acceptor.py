#!/usr/bin/python3
"""Checks Negotiate tokens with the service keys of the keytab in KRB5_KTNAME.

One base64 token a line on standard input; one JSON line a token on standard output:
{"user": "...", "service": "...", "reply": "<base64>"} for a ticket the keytab accepts in one step,
{"refused": "<why>"} for anything else. Ends when standard input closes.
"""
import base64
import json
import sys

import gssapi


def check(line, credentials):
    try:
        token = base64.b64decode(line.strip(), validate=True)
    except ValueError:
        return {"refused": "not base64"}
    context = gssapi.SecurityContext(creds=credentials, usage="accept")
    try:
        reply = context.step(token)
    except gssapi.exceptions.GSSError as error:
        return {"refused": str(error)}
    if not context.complete:
        return {"refused": "the context wants another round"}
    return {
        "user": str(context.initiator_name),
        "service": str(context.target_name),
        "reply": base64.b64encode(reply or b"").decode("ascii"),
    }


def main():
    credentials = gssapi.Credentials(usage="accept")
    for line in sys.stdin:
        print(json.dumps(check(line, credentials)), flush=True)


if __name__ == "__main__":
    main()
