"""Sounds, synthesised here: three short MP3 effects (encoded with lame) and the
notification chime alarm.caf (16-bit PCM in a Core Audio Format file). A seeded
random source makes the bytes the same on every build."""

from __future__ import annotations

import array
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

from .config import ArtError

RATE = 44100


def synth(seconds, voice) -> list:
    """Samples of voice(t) over the given time, with short fades at both ends."""
    n = int(RATE * seconds)
    fade_in, fade_out = int(RATE * 0.0008), int(RATE * 0.006)
    out = []
    for i in range(n):
        v = voice(i / RATE)
        if i < fade_in:
            v *= i / fade_in
        if i > n - fade_out:
            v *= (n - i) / fade_out
        out.append(v)
    return out


def normalised(samples, peak_db) -> array.array:
    peak = max(abs(v) for v in samples) or 1.0
    gain = 10 ** (peak_db / 20) / peak
    return array.array("h", (max(-32767, min(32767, round(v * gain * 32767))) for v in samples))


def sound_click(rng):
    """A short soft click: a damped high ping over a low thump."""
    noise = [rng.uniform(-1, 1) for _ in range(int(RATE * 0.004))]

    def voice(t):
        v = 0.55 * math.sin(2 * math.pi * 2100 * t) * math.exp(-t / 0.0045)
        v += 0.6 * math.sin(2 * math.pi * 520 * t) * math.exp(-t / 0.012)
        i = int(t * RATE)
        if i < len(noise):
            v += 0.25 * noise[i] * (1 - i / len(noise))
        return v
    return normalised(synth(0.060, voice), -7.0)


def sound_pop(rng):
    """A soft pop: a rising bubble tone that fades quickly."""
    phase = [0.0]

    def voice(t):
        f = 420 + 560 * (1 - math.exp(-t / 0.012))
        phase[0] += 2 * math.pi * f / RATE
        env = (1 - math.exp(-t / 0.0015)) * math.exp(-t / 0.016)
        return math.sin(phase[0]) * env + 0.2 * math.sin(2 * phase[0]) * env
    return normalised(synth(0.080, voice), -7.0)


def sound_tick(rng):
    """A very short, light tick."""
    def voice(t):
        v = math.sin(2 * math.pi * 3600 * t) * math.exp(-t / 0.0022)
        v += 0.4 * math.sin(2 * math.pi * 6100 * t) * math.exp(-t / 0.0012)
        return v + 0.15 * rng.uniform(-1, 1) * math.exp(-t / 0.0008)
    return normalised(synth(0.030, voice), -10.0)


def sound_chime(rng):
    """A pleasant two-tone chime (a falling major third) of 1.5 s, with bell-like partials."""
    notes = ((0.00, 659.25), (0.42, 523.25))
    partials = ((1.0, 1.00, 0.55), (2.0, 0.32, 0.30), (3.0, 0.10, 0.18), (4.16, 0.05, 0.10))

    def voice(t):
        v = 0.0
        for start, f in notes:
            u = t - start
            if u < 0:
                continue
            attack = min(1.0, u / 0.004)
            for ratio, amp, decay in partials:
                v += amp * attack * math.exp(-u / decay) * math.sin(2 * math.pi * f * ratio * u)
        tail = 1.0 if t < 1.35 else max(0.0, (1.5 - t) / 0.15)
        return v * tail
    return normalised(synth(1.5, voice), -3.0)


def write_wav(path: Path, samples: array.array):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(samples.tobytes())


def write_caf(path: Path, samples: array.array):
    """A Core Audio Format file: 'caff' header, 'desc' (linear PCM, 16-bit signed
    big-endian, mono) and 'data' (edit count, then the samples)."""
    be = array.array("h", samples)
    if sys.byteorder == "little":
        be.byteswap()
    audio = be.tobytes()
    desc = struct.pack(">dIIIIII", float(RATE), int.from_bytes(b"lpcm", "big"), 0, 2, 1, 1, 16)
    with open(path, "wb") as f:
        f.write(b"caff" + struct.pack(">HH", 1, 0))
        f.write(b"desc" + struct.pack(">q", len(desc)) + desc)
        f.write(b"data" + struct.pack(">q", 4 + len(audio)) + struct.pack(">I", 0) + audio)


def make_sound(name: str, out: Path, lame: str, web: bool = False) -> list:
    """Writes one sound; with web, a CAF sound also as a WAV of the same samples beside it
    (alarm.wav), which browsers decode and the web build plays in the CAF's place."""
    rng = random.Random(name)       # the same bytes on every build
    if name == "alarm.caf":
        target = out / name
        samples = sound_chime(rng)
        write_caf(target.with_name(name + ".tmp"), samples)
        os.replace(target.with_name(name + ".tmp"), target)
        if not web:
            return [name]
        wav = target.with_suffix(".wav")
        write_wav(wav.with_name(wav.name + ".tmp"), samples)
        os.replace(wav.with_name(wav.name + ".tmp"), wav)
        return [name, wav.name]
    samples = {"snd_button.mp3": sound_click, "snd_release.mp3": sound_pop,
               "snd_slidertick.mp3": sound_tick}[name](rng)
    with tempfile.TemporaryDirectory() as tmp:
        wav = Path(tmp) / "in.wav"
        mp3 = Path(tmp) / "out.mp3"
        write_wav(wav, samples)
        result = subprocess.run([lame, "--quiet", "-m", "m", "-b", "128", "--resample", "44.1",
                                 "--noreplaygain", str(wav), str(mp3)], capture_output=True, text=True)
        if result.returncode != 0 or not mp3.is_file():
            raise ArtError(f"lame failed on {name}: {result.stderr.strip()}")
        shutil.copyfile(mp3, out / name)
    return [name]


SOUNDS = ("snd_button.mp3", "snd_release.mp3", "snd_slidertick.mp3", "alarm.caf")

