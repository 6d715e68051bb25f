#!/usr/bin/env python3
"""The site's resources split by need.

Every picture comes in variants by scale: name.png, name@2.png, name@2x.png, name@4x.png. A device
draws with the variants of its own scale and falls back to the base ones, so the base pictures go
with the rest of the resources into the folder the page always loads (respirello.data), and each
variant's pictures into a pack of their own, pictures<SUFFIX>.pack, fetched only by the devices
that draw with them. A device that falls back from its best variant to another one needs of the
other only the pictures its best lacks: those are pictures<OTHER>.under<BEST>.pack, one for each
two suffixes.

A name that has variants of its own (mask_archivio@2.png beside mask_archivio@2@2x.png) is a base
picture, whatever it ends with.

A pack is a little-endian 32-bit length, that many bytes of JSON listing [path, size] for each file
(the path where the app finds it), and the files' bytes one after the other in that order.

usage: pack_pictures.py ASSETS BASE_FOLDER SITE_FOLDER SUFFIX...
"""
import json
import os
import shutil
import struct
import sys

PICTURES = ('.png', '.jpg')


def variant_of(name, names, suffixes):
    """The variant suffix of a picture's file name, or '' for a base picture or another file."""
    stem, ext = os.path.splitext(name)
    if ext.lower() not in PICTURES:
        return ''
    if any(stem + s + e in names for s in suffixes for e in PICTURES):
        return ''
    # The longest suffix first: name@2x is a @2x picture, not a @2 one.
    for s in sorted(suffixes, key=len, reverse=True):
        if stem.endswith(s) and len(stem) > len(s):
            return s
    return ''


def place(source, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    try:
        os.link(source, target)
    except OSError:
        shutil.copyfile(source, target)


def write_pack(path, files):
    """files: (path in the app's file system, path on disk)."""
    index = json.dumps([[where, os.path.getsize(source)] for where, source in files],
                       separators=(',', ':')).encode()
    temporary = path + '.part'
    with open(temporary, 'wb') as out:
        out.write(struct.pack('<I', len(index)))
        out.write(index)
        for _, source in files:
            with open(source, 'rb') as f:
                shutil.copyfileobj(f, out)
    os.replace(temporary, path)


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__.strip().splitlines()[-1])
    assets, base, site, suffixes = argv[1], argv[2], argv[3], argv[4:]
    shutil.rmtree(base, ignore_errors=True)
    packs = {s: [] for s in suffixes}
    for folder, _, files in os.walk(assets):
        names = set(files)
        for name in sorted(files):
            source = os.path.join(folder, name)
            relative = os.path.relpath(source, assets)
            suffix = variant_of(name, names, suffixes)
            if suffix:
                packs[suffix].append(('/assets/' + relative.replace(os.sep, '/'), source))
            else:
                place(source, os.path.join(base, relative))
    os.makedirs(base, exist_ok=True)
    os.makedirs(site, exist_ok=True)
    for suffix, files in packs.items():
        write_pack(os.path.join(site, 'pictures' + suffix + '.pack'), files)
    # A variant's picture is found in place of another's with the same name and extension.
    def picture(where, suffix):
        stem, ext = os.path.splitext(where)
        return stem[:-len(suffix)] + ext
    for other in suffixes:
        for best in suffixes:
            if other == best:
                continue
            has_best = {picture(where, best) for where, _ in packs[best]}
            lacking = [(where, source) for where, source in packs[other]
                       if picture(where, other) not in has_best]
            write_pack(os.path.join(site, 'pictures%s.under%s.pack' % (other, best)), lacking)


if __name__ == '__main__':
    main(sys.argv)
