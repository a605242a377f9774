#!/usr/bin/env python3
"""Reads a saved mail message with Python's email package (default policy)
and prints what the mail tests compare, one item a line:
  header <name> <hex of the decoded value>
  tree <content types, multiparts as type(child,child)>
  part <content type> <hex of the file name or -> <hex of the decoded bytes or ->
       <disposition or -> <charset or ->
"""
import sys
from email import policy
from email.parser import BytesParser


def tree(part):
    if part.is_multipart():
        return part.get_content_type() + "(" + ",".join(tree(p) for p in part.iter_parts()) + ")"
    return part.get_content_type()


def main():
    with open(sys.argv[1], "rb") as f:
        msg = BytesParser(policy=policy.default).parse(f)
    for name, value in msg.items():
        print("header", name, str(value).encode("utf-8").hex())
    print("tree", tree(msg))
    for part in msg.walk():
        if part.is_multipart():
            continue
        data = part.get_payload(decode=True) or b""
        name = part.get_filename()
        print("part", part.get_content_type(), name.encode("utf-8").hex() if name else "-",
              data.hex() if data else "-", part.get_content_disposition() or "-",
              part.get_content_charset() or "-")


main()
