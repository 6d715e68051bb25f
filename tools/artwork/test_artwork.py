#!/usr/bin/env python3
"""Checks the generated artwork against what the app expects of it.

Runs generate.py into a temporary directory, then checks that:
- every image the screens load exists in each variant the app may pick, at the
  right pixel size, with transparency where the thing drawn is not rectangular;
- the rows the app draws its own controls over carry no text;
- the sounds open with the decoders the app uses (SDL_mixer, libsndfile);
- a text that grows beyond the readable rows stops the build instead of shipping.

Usage: /usr/bin/python3 tools/artwork/test_artwork.py
"""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from PIL import Image

HERE = Path(__file__).resolve().parent
GENERATOR = HERE / "generate.py"

# What the screens load: base name, extension, size in content units, and whether the
# picture must be see-through around its shape.
ASSETS = [
    ("cover4", "jpg", 320, 512, False),
    ("cover5", "jpg", 320, 570, False),
    ("cover_ipad", "jpg", 320, 512, False),
    ("presentazione", "jpg", 320, 2126, False),
    ("informativa", "jpg", 320, 1738, False),
    ("valuta@3", "jpg", 320, 512, False),
    ("valuta_2", "jpg", 320, 512, False),
    ("Comfermo", "png", 248, 50, True),
    ("checkbox_off", "png", 36, 36, True),
    ("checkbox_on", "png", 36, 36, True),
    ("avanti", "png", 180, 55, True),
    ("avanti_over", "png", 180, 55, True),
    ("avanti_", "png", 126, 48, True),
    ("avanti_over_", "png", 126, 48, True),
    ("indietro", "png", 40, 40, True),
    ("indietro_over", "png", 40, 40, True),
    ("giu", "png", 40, 40, True),
    ("giu_over", "png", 40, 40, True),
    ("privacy_e_nota", "png", 270, 55, True),
    ("privacy_e_nota_over", "png", 270, 55, True),
    ("shadow", "png", 320, 40, False),
    ("fondo_generico", "png", 320, 568, False),
    ("tab_bar_fondo", "png", 320, 50, False),
    ("tab_left", "png", 20, 50, True),
    ("tab_middle", "png", 20, 50, False),
    ("tab_right", "png", 20, 50, True),
    ("info", "png", 32, 32, True),
    ("info_on", "png", 32, 32, True),
    ("autovaluta", "png", 32, 32, True),
    ("autovaluta_on", "png", 32, 32, True),
    ("rischio", "png", 32, 32, True),
    ("rischio_on", "png", 32, 32, True),
    ("memo", "png", 32, 32, True),
    ("memo_on", "png", 32, 32, True),
]

# Sounds and their expected length in seconds (lower, upper bound).
SOUNDS = {
    "snd_button.mp3": (0.03, 0.12),
    "snd_release.mp3": (0.04, 0.15),
    "snd_slidertick.mp3": (0.01, 0.06),
    "alarm.caf": (1.2, 2.0),
}

# Rows (in content units) that the app covers with its own controls, or that must
# look fine when left empty: no text may be drawn there.
FREE_ROWS = [
    ("presentazione", 1980, 2126),
    ("informativa", 1470, 1610),
]

MAX_HEIGHT_PX = 4096


def run_generator(out: Path, *extra) -> subprocess.CompletedProcess:
    cmd = [sys.executable, str(GENERATOR), "--out", str(out), *extra]
    return subprocess.run(cmd, capture_output=True, text=True)


class GeneratedAssets(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.out = Path(cls.tmp.name)
        result = run_generator(cls.out)
        if result.returncode != 0:
            raise AssertionError(f"generate.py failed:\n{result.stderr}")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_every_image_in_every_variant(self):
        for base, ext, w, h, _ in ASSETS:
            with self.subTest(image=base):
                with Image.open(self.out / f"{base}.{ext}") as im:
                    self.assertEqual(im.size, (w, h))
                for suffix in ("@2", "@2x"):
                    with Image.open(self.out / f"{base}{suffix}.{ext}") as im:
                        self.assertEqual(im.size, (2 * w, 2 * h), suffix)
                four = self.out / f"{base}@4x.{ext}"
                if 4 * h <= MAX_HEIGHT_PX:
                    with Image.open(four) as im:
                        self.assertEqual(im.size, (4 * w, 4 * h), "@4x")
                else:
                    self.assertFalse(four.exists(), "no @4x for pictures taller than 4096 pixels")

    def test_variants_are_drawn_at_their_own_resolution(self):
        # A variant drawn at its own scale has detail (crisper text and edges) that no
        # enlargement of the smaller variant has, so it stays clearly away from all of them.
        for base, ext, small, big in (("informativa", "jpg", "", "@2"), ("valuta@3", "jpg", "", "@2"),
                                      ("avanti", "png", "", "@2"), ("info", "png", "@2", "@4x")):
            with self.subTest(image=base + big):
                lo = on_white(self.out / f"{base}{small}.{ext}")
                hi = on_white(self.out / f"{base}{big}.{ext}")
                nearest = min(mean_difference(hi, lo.resize(hi.size, m)) for m in RESAMPLERS)
                self.assertGreater(nearest, 2.0, "looks like an enlargement of the smaller variant")

    def test_shapes_are_transparent_around_them(self):
        for base, ext, w, h, see_through in ASSETS:
            if ext != "png":
                continue
            with self.subTest(image=base):
                with Image.open(self.out / f"{base}.{ext}") as im:
                    self.assertEqual(im.mode, "RGBA")
                    corner = im.getpixel((0, 0))[3]
                    if see_through:
                        self.assertEqual(corner, 0, "corner should be transparent")

    def test_rows_under_the_app_controls_carry_no_text(self):
        # Plain background there: each row is one colour, give or take JPEG noise.
        for base, top, bottom in FREE_ROWS:
            with self.subTest(image=base):
                with Image.open(self.out / f"{base}.jpg") as im:
                    grey = im.convert("L")
                for y in range(top, bottom):
                    row = grey.crop((0, y, grey.width, y + 1))
                    lo, hi = row.getextrema()
                    self.assertLessEqual(hi - lo, 12, f"something is drawn in row {y}")

    def test_mp3_sounds_open_with_sdl_mixer(self):
        sdl = load_library("SDL2-2.0", "SDL2")
        mixer = load_library("SDL2_mixer-2.0", "SDL2_mixer")
        if not sdl or not mixer:
            self.skipTest("SDL2_mixer not available")
        os.environ["SDL_AUDIODRIVER"] = "dummy"
        sdl.SDL_RWFromFile.restype = ctypes.c_void_p
        sdl.SDL_RWFromFile.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        mixer.Mix_LoadWAV_RW.restype = ctypes.POINTER(MixChunk)
        mixer.Mix_LoadWAV_RW.argtypes = [ctypes.c_void_p, ctypes.c_int]
        mixer.Mix_FreeChunk.argtypes = [ctypes.POINTER(MixChunk)]
        self.assertEqual(sdl.SDL_Init(0x10), 0)          # SDL_INIT_AUDIO
        try:
            mixer.Mix_Init(0x08)                          # MIX_INIT_MP3
            self.assertEqual(mixer.Mix_OpenAudio(44100, 0x8010, 1, 512), 0)  # AUDIO_S16LSB, mono
            for name, (lo, hi) in SOUNDS.items():
                if not name.endswith(".mp3"):
                    continue
                with self.subTest(sound=name):
                    rw = sdl.SDL_RWFromFile(str(self.out / name).encode(), b"rb")
                    self.assertTrue(rw)
                    chunk = mixer.Mix_LoadWAV_RW(rw, 1)
                    self.assertTrue(chunk, "SDL_mixer cannot decode it")
                    seconds = chunk.contents.alen / (44100 * 2)
                    mixer.Mix_FreeChunk(chunk)
                    self.assertGreaterEqual(seconds, lo)
                    self.assertLessEqual(seconds, hi)
            mixer.Mix_CloseAudio()
        finally:
            sdl.SDL_Quit()

    def test_alarm_opens_with_libsndfile_as_caf_pcm16(self):
        sf = load_library("sndfile")
        if not sf:
            self.skipTest("libsndfile not available")
        info = SfInfo()
        sf.sf_open.restype = ctypes.c_void_p
        sf.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
        sf.sf_close.argtypes = [ctypes.c_void_p]
        sf.sf_read_short.restype = ctypes.c_int64
        sf.sf_read_short.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short), ctypes.c_int64]
        handle = sf.sf_open(str(self.out / "alarm.caf").encode(), 0x10, ctypes.byref(info))  # SFM_READ
        self.assertTrue(handle, "libsndfile cannot open alarm.caf")
        try:
            self.assertEqual(info.format & 0x0FFF0000, 0x00180000, "not a CAF file")
            self.assertEqual(info.format & 0x0000FFFF, 0x0002, "not 16-bit PCM")
            self.assertEqual(info.channels, 1)
            seconds = info.frames / info.samplerate
            lo, hi = SOUNDS["alarm.caf"]
            self.assertTrue(lo <= seconds <= hi, f"{seconds:.2f} s")
            buf = (ctypes.c_short * info.frames)()
            self.assertEqual(sf.sf_read_short(handle, buf, info.frames), info.frames)
            peak = max(abs(v) for v in buf)
            self.assertGreater(peak, 8000, "the chime is (nearly) silent")
            self.assertLess(peak, 32767, "the chime clips")
        finally:
            sf.sf_close(handle)


class TextsThatGrowTooLong(unittest.TestCase):
    """A sentence made longer must stop the build, not spill over the app's controls."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        root = Path(self.tmp.name)
        self.sources = root / "sources"
        self.sources.mkdir()
        shutil.copy(HERE / "art.toml", self.sources)
        shutil.copytree(HERE / "content", self.sources / "content")
        self.out = root / "out"

    def tearDown(self):
        self.tmp.cleanup()

    def grow(self, name, paragraph_start):
        path = self.sources / "content" / name
        text = path.read_text(encoding="utf-8")
        self.assertIn(paragraph_start, text)
        longer = ("Questa frase in più serve soltanto a rendere il testo troppo lungo per lo spazio "
                  "che l'app lascia leggibile, e deve quindi essere rifiutata. ") * 2
        path.write_text(text.replace(paragraph_start, longer + paragraph_start, 1), encoding="utf-8")

    def assert_refused(self, picture):
        result = run_generator(self.out, "--sources", str(self.sources), "--only", picture)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn(picture, result.stderr)
        self.assertFalse((self.out / f"{picture}.jpg").exists())

    def test_future_risk_page(self):
        self.grow("rischio_1.md", "Anche quando ti senti bene")
        self.assert_refused("valuta@3")

    def test_privacy_notice(self):
        self.grow("informativa.md", "Puoi eliminare tutto")
        self.assert_refused("informativa")

    def test_presentation(self):
        self.grow("presentazione.md", "Imposta fino a")
        self.assert_refused("presentazione")

    def test_unchanged_sources_are_accepted(self):
        result = run_generator(self.out, "--sources", str(self.sources), "--only", "valuta@3", "informativa")
        self.assertEqual(result.returncode, 0, result.stderr)


class MixChunk(ctypes.Structure):
    _fields_ = [("allocated", ctypes.c_int), ("abuf", ctypes.c_void_p),
                ("alen", ctypes.c_uint32), ("volume", ctypes.c_uint8)]


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


RESAMPLERS = (Image.NEAREST, Image.BOX, Image.BILINEAR, Image.HAMMING, Image.BICUBIC, Image.LANCZOS)


def on_white(path: Path) -> Image.Image:
    """The picture as grey levels, flattened on white."""
    with Image.open(path) as im:
        rgba = im.convert("RGBA")
    flat = Image.new("RGBA", rgba.size, (255, 255, 255, 255))
    flat.alpha_composite(rgba)
    return flat.convert("L")


def mean_difference(a: Image.Image, b: Image.Image) -> float:
    return sum(abs(x - y) for x, y in zip(a.tobytes(), b.tobytes())) / (a.width * a.height)


def load_library(*names):
    for name in names:
        path = ctypes.util.find_library(name)
        if path:
            try:
                return ctypes.CDLL(path)
            except OSError:
                pass
    return None


if __name__ == "__main__":
    unittest.main()
