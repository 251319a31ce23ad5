# Prints every section|key|value of an INI file as configparser reads it.
import configparser
import sys

p = configparser.ConfigParser(interpolation=None, strict=False)
with open(sys.argv[1], encoding="cp1252", newline="") as f:
    p.read_file(f)
for s in sorted(p.sections()):
    for k, v in sorted(p.items(s)):
        print(f"{s}|{k}|{v}")
