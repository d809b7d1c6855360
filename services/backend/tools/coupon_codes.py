#!/usr/bin/env python3
"""Prints the hash of each coupon code given, as data/backend/coupons.json lists them ("codeHashes").

The installed data never holds a code itself: the back end hashes what the player typed and looks the
hash up. Make new codes random (18 characters of A-Z and 0-9) and keep them where only the people who
hand them out can read them.

    services/backend/tools/coupon_hash.py CODE [CODE ...]
"""
import hashlib
import sys


def code_hash(code: str) -> str:
    return hashlib.blake2b(("toytactics coupon:" + code).encode("utf-8"), digest_size=32).hexdigest()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for c in sys.argv[1:]:
        print(code_hash(c))
