"""The pictures split by need (web/pack_pictures.py): each variant's pictures in its own pack,
which reads back as the files it was made of; the base pictures, the names that have variants of
their own and every other resource in the base folder; nothing in both."""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

PACKER = os.path.join(os.path.dirname(__file__), '..', '..', 'web', 'pack_pictures.py')
SUFFIXES = ['@2', '@2x', '@4x']


def read_pack(path):
    with open(path, 'rb') as f:
        data = f.read()
    (length,) = struct.unpack('<I', data[:4])
    files, at, out = json.loads(data[4:4 + length]), 4 + length, {}
    for where, size in files:
        out[where] = data[at:at + size]
        at += size
    assert at == len(data), 'bytes past the last file'
    return out


class PackPictures(unittest.TestCase):
    def pack(self, names, extra=False):
        root = tempfile.TemporaryDirectory()
        self.addCleanup(root.cleanup)
        assets = os.path.join(root.name, 'assets')
        for name in names:
            path = os.path.join(assets, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'wb') as f:
                f.write(('bytes of ' + name).encode())
        base, site = os.path.join(root.name, 'base'), os.path.join(root.name, 'site')
        subprocess.run([sys.executable, PACKER, assets, base, site] + SUFFIXES, check=True)
        in_base = sorted(os.path.relpath(os.path.join(d, f), base)
                         for d, _, fs in os.walk(base) for f in fs)
        packs = {s: read_pack(os.path.join(site, 'pictures' + s + '.pack')) for s in SUFFIXES}
        if extra:
            for other in SUFFIXES:
                for best in SUFFIXES:
                    if other != best:
                        name = '%s.under%s' % (other, best)
                        packs[name] = read_pack(os.path.join(site, 'pictures' + name + '.pack'))
        return in_base, packs

    def test_each_variant_goes_to_its_pack_and_the_rest_to_the_base(self):
        in_base, packs = self.pack([
            'cover.jpg', 'cover@2.jpg', 'cover@2x.jpg', 'cover@4x.jpg',
            'salva.png', 'salva@2.png', 'salva@4x.png',
            # A base picture whose name ends like a variant: it has variants of its own.
            'mask@2.png', 'mask@2@2.png', 'mask@2@2x.png',
            # Not pictures, or no variant suffix.
            'alarm.wav', 'snd_button.mp3', 'zona@3.jpg', 'fonts/DejaVuSans.ttf', '@2.png',
        ])
        self.assertEqual(in_base, ['@2.png', 'alarm.wav', 'cover.jpg', 'fonts/DejaVuSans.ttf',
                                   'mask@2.png', 'salva.png', 'snd_button.mp3', 'zona@3.jpg'])
        self.assertEqual(packs['@2'], {'/assets/cover@2.jpg': b'bytes of cover@2.jpg',
                                       '/assets/mask@2@2.png': b'bytes of mask@2@2.png',
                                       '/assets/salva@2.png': b'bytes of salva@2.png'})
        self.assertEqual(sorted(packs['@2x']), ['/assets/cover@2x.jpg', '/assets/mask@2@2x.png'])
        self.assertEqual(sorted(packs['@4x']), ['/assets/cover@4x.jpg', '/assets/salva@4x.png'])

    def test_what_a_best_variant_lacks_is_packed_from_each_other_variant(self):
        _, packs = self.pack([
            'a.png', 'a@2.png', 'a@4x.png',  # @4x has it
            'b.jpg', 'b@2.jpg', 'b@2x.jpg',  # @4x lacks it
            'c.png', 'c@2.png', 'c@4x.jpg',  # another extension is another picture
            'd.png', 'd@4x.png',
        ], extra=True)
        self.assertEqual(sorted(packs['@2.under@4x']), ['/assets/b@2.jpg', '/assets/c@2.png'])
        self.assertEqual(packs['@2.under@4x']['/assets/b@2.jpg'], b'bytes of b@2.jpg')
        self.assertEqual(sorted(packs['@2x.under@4x']), ['/assets/b@2x.jpg'])
        self.assertEqual(sorted(packs['@4x.under@2']), ['/assets/c@4x.jpg', '/assets/d@4x.png'])
        self.assertEqual(packs['@2.under@2x'], {'/assets/a@2.png': b'bytes of a@2.png',
                                                '/assets/c@2.png': b'bytes of c@2.png'})

    def test_a_variant_without_pictures_is_an_empty_pack(self):
        _, packs = self.pack(['a.png', 'a@2.png'])
        self.assertEqual(packs['@4x'], {})

    def test_a_second_run_leaves_no_file_of_the_first(self):
        root = tempfile.TemporaryDirectory()
        self.addCleanup(root.cleanup)
        assets, base = os.path.join(root.name, 'assets'), os.path.join(root.name, 'base')
        os.makedirs(assets)
        for name in ['old.png', 'new.png']:
            open(os.path.join(assets, name), 'wb').close()
        run = [sys.executable, PACKER, assets, base, os.path.join(root.name, 'site')] + SUFFIXES
        subprocess.run(run, check=True)
        os.remove(os.path.join(assets, 'old.png'))
        subprocess.run(run, check=True)
        self.assertEqual(os.listdir(base), ['new.png'])


if __name__ == '__main__':
    unittest.main()
