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

import array
import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import wave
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
    ("zona_verde@3", "jpg", 320, 568, False),
    ("zona_gialla@3", "jpg", 320, 568, False),
    ("zona_rossa@3", "jpg", 320, 568, False),
    ("SI", "png", 180, 55, True),
    ("SI_over", "png", 180, 55, True),
    ("NO", "png", 180, 55, True),
    ("NO_over", "png", 180, 55, True),
    ("radio_off", "png", 36, 36, True),
    ("radio_on", "png", 36, 36, True),
    ("piu", "png", 30, 30, True),
    ("piu_over", "png", 30, 30, True),
    ("deletebtn", "png", 40, 40, True),
    ("arrow", "png", 35, 35, True),
    ("salva", "png", 150, 40, True),
    ("salva_over", "png", 150, 40, True),
    ("archivio", "png", 150, 40, True),
    ("archivio_over", "png", 150, 40, True),
    ("verde_", "png", 32, 32, True),
    ("giallo_", "png", 32, 32, True),
    ("rosso_", "png", 32, 32, True),
]

# The pollen board: the screen puts the 20 x 20 dot of each row with its top edge at
# the row's y and centred at the level columns' x, the 25 x 25 trend sign at x 270.
BOARD_ROWS = (124, 156, 191, 227, 261, 297, 330, 365, 400, 435, 470)
BOARD_LEVELS_X = (125, 155, 187, 220)
BOARD_TREND_X = 270
ASSETS += [("Regioni", "jpg", 320, 568, False), ("pallino", "png", 20, 20, True),
           ("freccia_su", "png", 25, 25, True), ("freccia_giu", "png", 25, 25, True),
           ("uguale", "png", 25, 25, True)]

# The region map: twenty buttons of 143 x 33 in two columns (left edges 10 and 165), rows
# from 95 every 35, down the left column and then the right; two pressed images end in
# lower case.
REGION_BUTTONS = [
    ("ABRUZZO", "ABRUZZO_OVER"), ("BASILICATA", "BASILICATA_OVER"), ("CALABRIA", "CALABRIA_OVER"),
    ("CAMPANIA", "CAMPANIA_OVER"), ("EMILIA", "EMILIA_OVER"), ("FRIULI", "FRIULI_OVER"),
    ("LAZIO", "LAZIO_OVER"), ("LIGURIA", "LIGURIA_OVER"), ("LOMBARDIA", "LOMBARDIA_over"),
    ("MARCHE", "MARCHE_over"), ("MOLISE", "MOLISE_OVER"), ("PIEMONTE", "PIEMONTE_OVER"),
    ("PUGLIA", "PUGLIA_OVER"), ("SARDEGNA", "SARDEGNA_OVER"), ("SICILIA", "SICILIA_OVER"),
    ("TOSCANA", "TOSCANA_OVER"), ("TRENTINO", "TRENTINO_OVER"), ("UMBRIA", "UMBRIA_OVER"),
    ("VALLE", "VALLE_OVER"), ("VENETO", "VENETO_OVER"),
]
REGION_BOXES = [(10 + 155 * (i // 10), 95 + 35 * (i % 10)) for i in range(20)]
ASSETS += [(name, "png", 143, 33, True) for pair in REGION_BUTTONS for name in pair]
ASSETS += [("REGIONI_nuova", "jpg", 320, 568, False), ("mod_selezione@2", "jpg", 320, 512, False)]
MAP_PALETTE = ("#7FCFC4", "#9CC3E6", "#B7DDA0", "#F3D58A", "#E9B3C8")

# The mode choice: radio buttons up to 36 wide with their left edge at x 45, centred on content
# rows 200 and 290; the screen places the picture's top at content row 28 on every device, so
# the discs lie on picture rows 172 and 262 (these ranges hold them and a little round).
MODE_RADIO_X = 63
MODE_RADIO_ROWS = ((160, 184), (250, 274))

# Masks of the lists and of the time picker: grey pictures as large as what they mask,
# white where it shows and black where it is hidden.
MASKS = [
    ("mask_archivio", 320, 380),
    ("mask_archivio@2", 320, 475),
    ("mask_archivio_", 320, 410),
    ("maschera_picker", 280, 220),
]

# The question pictures: small (480 high; the first question's has an underscore),
# @2 and @3 (568 high).
QUESTIONS = {n: [("dom_1_" if n == 1 else f"dom_{n}", 480), (f"dom_{n}@2", 568), (f"dom_{n}@3", 568)]
             for n in range(1, 7)}
ASSETS += [(name, "jpg", 320, h, False) for pictures in QUESTIONS.values() for name, h in pictures]

ASSETS += [(name, "png", w, h, False) for name, w, h in MASKS]
NAMES = {base for base, *_ in ASSETS}

# Where the question screens put the radio pair: the centre of each radio button at
# x 46 and, in a picture drawn delta_height high, at these rows scaled by
# delta_height / 568 (upper answer, scoring 0, then lower answer, scoring 1).
RADIO_X = 46
RADIO_ROWS_568 = (290, 360)
RADIO_SIZE = 36
# Question 5 has yes and no buttons instead: nothing dark is drawn below this row (of 568).
QUESTION5_FREE_568 = 332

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
                    if f"{base}{suffix}" in NAMES:
                        continue        # that name is another picture's own (dom_2 and dom_2@2)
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
            if ext != "png" or base in dict((m[0], m) for m in MASKS):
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

    def test_answers_lie_where_the_radio_pair_lies(self):
        # At each radio button's place: the light answer box, no text under the button;
        # to its right, on the same rows, the answer's text.
        for number, pictures in QUESTIONS.items():
            if number == 5:
                continue
            for name, height in pictures:
                for suffix, scale in (("", 1), ("@2x", 2)):
                    with self.subTest(image=name + suffix):
                        grey = on_white(self.out / f"{name}{suffix}.jpg")
                        for row in RADIO_ROWS_568:
                            y = row * height / 568
                            half = RADIO_SIZE / 2
                            under = grey.crop(tuple(round(v * scale) for v in
                                                    (RADIO_X - half, y - half, RADIO_X + half, y + half)))
                            self.assertGreater(under.getextrema()[0], 200, f"something dark under the radio at {y:.0f}")
                            # the answer's text, centred on the radio's row
                            beside = grey.crop(tuple(round(v * scale) for v in (RADIO_X + half + 4, y - 30, 300, y + 30)))
                            inked = [r for r in range(beside.height)
                                     if beside.crop((0, r, beside.width, r + 1)).getextrema()[0] < 110]
                            self.assertTrue(inked, f"no answer text beside the radio at {y:.0f}")
                            centre = (inked[0] + inked[-1]) / 2 / scale - 30
                            self.assertLess(abs(centre), 6, f"answer text centred {centre:+.0f} off the radio at {y:.0f}")
                        # the two answers are separate boxes: between them the page shows
                        mid = sum(RADIO_ROWS_568) / 2 * height / 568
                        self.assertNotEqual(grey.getpixel((round(RADIO_X * scale), round(mid * scale))),
                                            grey.getpixel((round(RADIO_X * scale), round(RADIO_ROWS_568[0] * height / 568 * scale))))

    def test_question_5_leaves_the_buttons_place_free(self):
        for name, height in QUESTIONS[5]:
            with self.subTest(image=name):
                grey = on_white(self.out / f"{name}.jpg")
                foot = grey.crop((0, round(QUESTION5_FREE_568 * height / 568), grey.width, grey.height))
                self.assertGreater(foot.getextrema()[0], 150, "text where the yes and no buttons lie")

    def test_selected_radio_differs_clearly(self):
        on, off = on_white(self.out / "radio_on.png"), on_white(self.out / "radio_off.png")
        self.assertGreater(mean_difference(on, off), 20)
        # the selected one is filled in the middle, the other one is white there
        c = on.width // 2
        self.assertLess(on.getpixel((c, c)), 180)
        self.assertGreater(off.getpixel((c, c)), 240)

    def test_board_names_each_row_and_column_where_the_screen_puts_them(self):
        grey = on_white(self.out / "Regioni@2.jpg")

        def inked_rows(box, dark=120):
            strip = grey.crop(tuple(2 * v for v in box))
            return [r / 2 for r in range(strip.height)
                    if strip.crop((0, r, strip.width, r + 1)).getextrema()[0] < dark]

        for y in BOARD_ROWS:
            with self.subTest(row=y):
                # the taxon's name (and its scientific name) centred on the row's dots
                inked = inked_rows((4, y - 8, BOARD_LEVELS_X[0] - 14, y + 28))
                self.assertTrue(inked, "no taxon named on this row")
                self.assertLess(abs((inked[0] + inked[-1]) / 2 - 18), 5)
                # nothing dark where the dots and the sign go
                for x in BOARD_LEVELS_X:
                    self.assertGreater(grey.crop((2 * (x - 8), 2 * (y + 2), 2 * (x + 8), 2 * (y + 18))).getextrema()[0], 180)
        # a heading over each level column and over the trend, above the first row
        for x in BOARD_LEVELS_X + (BOARD_TREND_X,):
            with self.subTest(column=x):
                self.assertTrue(inked_rows((x - 6, 70, x + 12, BOARD_ROWS[0] - 6), dark=150))
        # the trend signs differ from one another and from the dot
        signs = [on_white(self.out / f"{n}.png") for n in ("freccia_su", "freccia_giu", "uguale")]
        for a, b in ((0, 1), (0, 2), (1, 2)):
            self.assertGreater(mean_difference(signs[a], signs[b]), 8)

    def test_region_map_leaves_the_buttons_places_plain_and_draws_the_regions_below(self):
        with Image.open(self.out / "REGIONI_nuova.jpg") as im:
            grey = im.convert("L")
            rgb = im.convert("RGB")
        for (x, y), (name, _) in zip(REGION_BOXES, REGION_BUTTONS):
            with self.subTest(button=name):
                lo, hi = grey.crop((x + 1, y + 1, x + 142, y + 32)).getextrema()
                self.assertLessEqual(hi - lo, 12, "something drawn where the button lies")
        # the map: land in the palette's colours below the last row of buttons
        foot = rgb.crop((150, 450, 314, 566))
        seen = set()
        for colour in MAP_PALETTE:
            target = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
            if any(max(abs(p[i] - target[i]) for i in range(3)) < 14 for p in foot.getdata()):
                seen.add(colour)
        self.assertGreaterEqual(len(seen), 4, "the regions are not drawn in their colours")

    def test_region_map_heading_shows_below_the_title_bar_when_the_map_starts_scrolled_up(self):
        # Short screens start the map 20 units up: the title bar and its shadow then hide rows
        # 0-69. The heading lies below them, above the buttons (the plate starts at row 93).
        grey = on_white(self.out / "REGIONI_nuova.jpg")
        self.assertGreater(grey.crop((0, 0, 320, 70)).getextrema()[0], 150, "text under the title bar")
        self.assertLess(grey.crop((60, 70, 260, 92)).getextrema()[0], 110, "no heading above the buttons")

    def test_region_buttons_show_their_pressed_state(self):
        for normal, pressed in REGION_BUTTONS:
            with self.subTest(button=normal):
                a, b = on_white(self.out / f"{normal}@2.png"), on_white(self.out / f"{pressed}@2.png")
                self.assertGreater(mean_difference(a, b), 20)
                self.assertLess(a.getextrema()[0], 100, "no name on the button")

    def test_modes_are_named_beside_their_radio_buttons(self):
        grey = on_white(self.out / "mod_selezione@2.jpg")
        for lo, hi in MODE_RADIO_ROWS:
            with self.subTest(rows=(lo, hi)):
                under = grey.crop((MODE_RADIO_X - 18, lo - 18, MODE_RADIO_X + 18, hi + 18))
                self.assertGreater(under.getextrema()[0], 180, "something dark where the radio button lies")
                beside = grey.crop((MODE_RADIO_X + 24, lo, 300, hi))
                self.assertLess(beside.getextrema()[0], 110, "the mode is not named beside its radio button")

    def test_masks_show_the_middle_and_hide_the_edges(self):
        for base, w, h in MASKS:
            for suffix in ("", "@2x", "@4x"):
                with self.subTest(mask=base + suffix):
                    with Image.open(self.out / f"{base}{suffix}.png") as im:
                        self.assertEqual(im.mode, "L", "a mask is a grey picture")
                        s = im.width // w
                        self.assertEqual(im.getpixel((0, 0)), 0)
                        self.assertEqual(im.getpixel((im.width - 1, im.height // 2)), 0)
                        self.assertEqual(im.getpixel((im.width // 2, im.height // 2)), 255)
                        # the rows fade in from the top edge
                        top = [im.getpixel((im.width // 2, y)) for y in range(0, 20 * s)]
                        self.assertEqual(top, sorted(top))
                        self.assertLess(top[3 * s], 128)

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


class WebSounds(unittest.TestCase):
    """The web build plays alarm.wav where the app names alarm.caf: the same chime, sample for
    sample, in a file a browser decodes; without --web-sounds no WAV is written."""

    def test_alarm_wav_holds_the_caf_samples(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = Path(tmp)
            result = run_generator(out, "--only", "alarm.caf", "--web-sounds")
            self.assertEqual(result.returncode, 0, result.stderr)
            caf = (out / "alarm.caf").read_bytes()
            data = caf.index(b"data") + 4 + 8 + 4  # the chunk's name, size and edit count
            be = array.array("h", caf[data:])
            if sys.byteorder == "little":
                be.byteswap()
            with wave.open(str(out / "alarm.wav"), "rb") as w:
                self.assertEqual((w.getnchannels(), w.getsampwidth(), w.getframerate()),
                                 (1, 2, 44100))
                pcm = array.array("h", w.readframes(w.getnframes()))
            if sys.byteorder == "big":
                pcm.byteswap()
            self.assertEqual(len(pcm), len(be))
            self.assertEqual(pcm, be)
            self.assertGreater(max(abs(v) for v in pcm), 8000)

    def test_no_wav_without_the_option(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = Path(tmp)
            result = run_generator(out, "--only", "alarm.caf")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue((out / "alarm.caf").is_file())
            self.assertFalse((out / "alarm.wav").exists())



class WebIcons(unittest.TestCase):
    """The web app's icons, which the site's manifest (web/manifest.webmanifest) names: each at
    its size, the "any" ones rounded (clear corners), the maskable one filling its square with the
    mascot inside the circle every launcher's mask keeps; the manifest's colours are the art's."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        out = Path(cls.tmp.name)
        cls.icons = out / "icons"
        result = run_generator(out, "--only", "avanti", "--web-icons", str(cls.icons))
        assert result.returncode == 0, result.stderr
        import json
        import tomllib
        cls.manifest = json.loads((HERE.parent.parent / "web" / "manifest.webmanifest").read_text())
        with open(HERE / "art.toml", "rb") as f:
            cls.art = tomllib.load(f)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def colour(self, value):
        return self.art["colours"].get(value, value).upper()

    def test_every_icon_the_manifest_names_is_drawn_at_its_size(self):
        names = set()
        for icon in self.manifest["icons"]:
            with self.subTest(icon["src"]):
                self.assertTrue(icon["src"].startswith("icons/"))
                path = self.icons / icon["src"][len("icons/"):]
                names.add(path.name)
                with Image.open(path) as im:
                    side = int(icon["sizes"].split("x")[0])
                    self.assertEqual(im.size, (side, side))
                    self.assertEqual(icon["sizes"], "%dx%d" % im.size)
        self.assertEqual(names, {p.name for p in self.icons.iterdir()})
        purposes = sorted(i["purpose"] for i in self.manifest["icons"])
        self.assertEqual(purposes, ["any", "any", "maskable"])
        self.assertEqual({i["sizes"] for i in self.manifest["icons"] if i["purpose"] == "any"},
                         {"192x192", "512x512"})

    def test_any_icons_are_rounded_and_the_maskable_one_keeps_the_mascot_in_its_safe_circle(self):
        for side in self.art["web_icons"]["sizes"]:
            with self.subTest(side=side), Image.open(self.icons / f"icon-{side}.png") as im:
                rgba = im.convert("RGBA")
                self.assertEqual(rgba.getpixel((0, 0))[3], 0)
                self.assertEqual(rgba.getpixel((side - 1, side - 1))[3], 0)
                self.assertEqual(rgba.getpixel((side // 2, 2))[3], 255)
                self.assertEqual(rgba.getpixel((side // 2, side // 2))[3], 255)
        side = self.art["web_icons"]["maskable_size"]
        radius = side * self.art["web_icons"]["safe_fraction"] / 2
        with Image.open(self.icons / f"icon-maskable-{side}.png") as im:
            rgb = im.convert("RGB")
            white, outside = 0, []
            for y in range(0, side, 2):
                for x in range(0, side, 2):
                    r, g, b = rgb.getpixel((x, y))
                    if min(r, g, b) > 200:  # the mascot and its tails, never the sky
                        white += 1
                        if (x - side / 2) ** 2 + (y - side / 2) ** 2 > radius ** 2:
                            outside.append((x, y))
            self.assertGreater(white, 2000)
            self.assertEqual(outside, [])
            self.assertEqual(rgb.getpixel((0, 0)), rgb.getpixel((side - 1, 0)))  # full bleed

    def test_the_manifest_says_standalone_portrait_in_the_arts_colours(self):
        m = self.manifest
        self.assertEqual((m["name"], m["display"], m["orientation"]),
                         ("Respirello", "standalone", "portrait"))
        self.assertEqual((m["start_url"], m["scope"]), ("./", "./"))
        self.assertTrue(m["short_name"])
        look = self.art["web_icons"]
        self.assertEqual(m["theme_color"].upper(), self.colour(look["theme_colour"]))
        self.assertEqual(m["background_color"].upper(), self.colour(look["background_colour"]))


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
        self.assertIn(picture, result.stderr)

    def test_future_risk_page(self):
        self.grow("rischio_1.md", "Anche quando ti senti bene")
        self.assert_refused("valuta@3")

    def test_privacy_notice(self):
        self.grow("informativa.md", "Puoi eliminare tutto")
        self.assert_refused("informativa")

    def test_presentation(self):
        self.grow("presentazione.md", "Imposta fino a")
        self.assert_refused("presentazione")

    def test_short_texts(self):
        # a label of content/*.txt made longer: the picture that shows it is refused
        longer = " e questa frase in più la rende troppo lunga per lo spazio che le resta" * 2
        for name, key, picture in (("autovalutazione.txt", "domanda.3", "dom_3@2"),
                                   ("autovalutazione.txt", "domanda.5", "dom_5"),
                                   ("autovalutazione.txt", "dettaglio.6.b", "dom_6@3"),
                                   ("autovalutazione.txt", "zona.rossa.testo", "zona_rossa@3"),
                                   ("pollini.txt", "bollettino.legenda", "Regioni"),
                                   ("pollini.txt", "modalita.manuale.nota", "mod_selezione@2"),
                                   ("pollini.txt", "mappa.invito", "REGIONI_nuova")):
            with self.subTest(text=key):
                path = self.sources / "content" / name
                original = path.read_text(encoding="utf-8")
                lines = original.splitlines()
                hits = [i for i, line in enumerate(lines) if line.startswith(key + ":")]
                self.assertEqual(len(hits), 1, key)
                lines[hits[0]] += longer
                path.write_text("\n".join(lines) + "\n", encoding="utf-8")
                try:
                    self.assert_refused(picture)
                finally:
                    path.write_text(original, encoding="utf-8")

    def test_unchanged_sources_are_accepted(self):
        result = run_generator(self.out, "--sources", str(self.sources), "--only", "valuta@3", "informativa",
                               "dom_3@2", "dom_5", "dom_6@3", "zona_rossa@3", "Regioni", "mod_selezione@2",
                               "REGIONI_nuova")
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
