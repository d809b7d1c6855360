#!/usr/bin/env python3
"""Makes coupon codes for operators, and the hashes data/backend/coupons.json lists ("codeHashes").

The installed data never holds a code itself: the back end hashes what the player typed and looks the
hash up. A code is 18 characters of A-Z and 0-9 (what the coupon window takes), drawn from the
system's random source: about 93 bits, which no amount of guessing at the back end's wrong-code pace
gets near. Keep the codes where only the people who hand them out can read them; put only the hashes
in the data.

    services/backend/tools/coupon_codes.py new COUNT     # COUNT fresh codes, each with its hash
    services/backend/tools/coupon_codes.py hash CODE ... # the hash of each code given
"""
import hashlib
import secrets
import string
import sys

ALPHABET = string.ascii_uppercase + string.digits
LENGTH = 18


def code_hash(code: str) -> str:
    return hashlib.blake2b(("toytactics coupon:" + code).encode("utf-8"), digest_size=32).hexdigest()


def new_code() -> str:
    return "".join(secrets.choice(ALPHABET) for _ in range(LENGTH))


def main(argv):
    if len(argv) >= 2 and argv[0] == "new":
        try:
            count = int(argv[1])
        except ValueError:
            sys.exit("coupon_codes.py new: COUNT must be a number")
        if not 0 < count <= 100000:
            sys.exit("coupon_codes.py new: COUNT must be between 1 and 100000")
        for _ in range(count):
            code = new_code()
            print(code, code_hash(code))
    elif len(argv) >= 2 and argv[0] == "hash":
        for code in argv[1:]:
            print(code_hash(code))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
