#!/usr/bin/python3
"""Synthesises every game sound and encodes it to Ogg Vorbis under content/sounds/.

Usage: tools/audio/make_sounds.py [OUT_DIR [NAME...]]   (NAME: an effect or a theme; default all)

Everything is made here at 44.1 kHz from sine waves, shaped noise and envelopes (numpy), the
themes' music by music.py; oggenc encodes with a fixed stream serial, so the same script gives
the same files. Needs python3-numpy and vorbis-tools (apt-get install --no-install-recommends
python3-numpy vorbis-tools); the game only needs the committed .ogg files.
"""
import os
import subprocess
import sys
import tempfile
import wave
import zlib

import numpy as np

import music

RATE = 44100
rng = np.random.default_rng(20261223)


def t_of(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def env(n, attack=0.005, decay=0.2):
    """Fast attack, exponential decay (decay: seconds to fall to about a third)."""
    t = np.arange(n) / RATE
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    return a * np.exp(-t / decay)


def fade(x, seconds=0.01):
    n = min(len(x) // 2, int(seconds * RATE))
    if n > 0:
        x[-n:] *= np.linspace(1, 0, n)
    return x


def tone(freq, seconds, decay=0.2, attack=0.004, partials=((1, 1.0),)):
    t = t_of(seconds)
    x = sum(a * np.sin(2 * np.pi * freq * k * t) for k, a in partials)
    return x * env(len(t), attack, decay)


def sweep(f0, f1, seconds):
    t = t_of(seconds)
    f = np.geomspace(f0, f1, len(t))
    return np.sin(2 * np.pi * np.cumsum(f) / RATE)


def noise(seconds):
    return rng.uniform(-1, 1, int(seconds * RATE))


def bandpass(x, lo, hi):
    """Band-limited by FFT masking (circular: a periodic input stays periodic)."""
    spec = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    spec[(f < lo) | (f > hi)] = 0
    return np.fft.irfft(spec, len(x))


def lowpass1(x, cutoff):
    a = np.exp(-2 * np.pi * cutoff / RATE)
    y = np.empty_like(x)
    acc = 0.0
    for i, v in enumerate(x):
        acc = (1 - a) * v + a * acc
        y[i] = acc
    return y


def place(out, x, at):
    i = int(at * RATE)
    n = min(len(x), len(out) - i)
    out[i:i + n] += x[:n]


def mix(seconds, parts):
    out = np.zeros(int(seconds * RATE))
    for at, x in parts:
        place(out, x, at)
    return out


BELL = ((1, 1.0), (2, 0.35), (3, 0.15), (4.2, 0.08))
PLUCK = ((1, 1.0), (2, 0.5), (3, 0.25), (4, 0.12))


def note(n):
    """Frequency of a MIDI note number."""
    return 440.0 * 2 ** ((n - 69) / 12)


def brass(freq, seconds):
    t = t_of(seconds)
    x = sum((0.6 ** k) * np.sin(2 * np.pi * freq * (k + 1) * t) for k in range(6))
    a = np.clip(t / 0.03, 0, 1) * np.clip((seconds - t) / 0.12, 0, 1)
    return x * a * (1 + 0.05 * np.sin(2 * np.pi * 5.5 * t))


# ---- the sounds -------------------------------------------------------------------------------

def pickup():
    return tone(1760, 0.14, 0.05, 0.001, ((1, 1.0), (1.5, 0.5), (3, 0.2)))


def gate_up():
    return mix(0.6, [(0.0, tone(note(72), 0.5, 0.18, partials=BELL)),
                     (0.07, tone(note(76), 0.5, 0.18, partials=BELL)),
                     (0.14, tone(note(79), 0.45, 0.22, partials=BELL))])


def finish_gate():
    return mix(0.7, [(k * 0.06, tone(note(n), 0.5, 0.2, partials=BELL) * 0.8)
                     for k, n in enumerate((79, 84, 88, 91))])


def gate_down():
    return mix(0.55, [(0.0, tone(note(67), 0.4, 0.15, partials=PLUCK)),
                      (0.11, tone(note(63), 0.42, 0.2, partials=PLUCK))]) * 0.9


def wrong_pile():
    # A dull, falling bonk: banknotes of the wrong currency take from the stack.
    t = t_of(0.3)
    body = np.sin(2 * np.pi * np.cumsum(np.geomspace(240, 90, len(t))) / RATE) * env(len(t), 0.002, 0.08)
    return body + bandpass(noise(0.3), 200, 1500) * env(len(t), 0.001, 0.03) * 0.8


def currency():
    n = noise(0.45)
    w = bandpass(n, 1500, 6000) * env(len(n), 0.08, 0.15) * 2.5
    return w + mix(0.45, [(0.05, tone(note(84), 0.4, 0.12, partials=BELL) * 0.5),
                          (0.12, tone(note(91), 0.33, 0.12, partials=BELL) * 0.4)])


def shredder():
    # One second that repeats without a seam: periodic noise, buzz and a 25 Hz chatter.
    t = t_of(1.0)
    grind = bandpass(noise(1.0), 200, 2500)
    grind /= np.max(np.abs(grind))
    chatter = 0.55 + 0.45 * np.sin(2 * np.pi * 25 * t)
    buzz = np.sign(np.sin(2 * np.pi * 55 * t)) * 0.15
    return (grind * chatter * 0.7 + buzz) * 0.8


def cut():
    t = t_of(0.35)
    body = np.sin(2 * np.pi * np.cumsum(np.geomspace(160, 50, len(t))) / RATE) * env(len(t), 0.002, 0.09)
    crack = bandpass(noise(0.35), 300, 4000) * env(len(t), 0.001, 0.025)
    return body * 1.2 + crack * 1.5


def hand():
    n = noise(0.32)
    swish = bandpass(n, 800, 5000) * env(len(n), 0.06, 0.06) * 2.5
    return swish + mix(0.32, [(0.12, tone(220, 0.2, 0.04, 0.001, PLUCK))])


def step():
    return tone(310, 0.22, 0.05, 0.001, ((1, 1.0), (2.7, 0.4), (5.1, 0.15))) + \
        bandpass(noise(0.22), 1000, 5000) * env(int(0.22 * RATE), 0.001, 0.01)


def escalator():
    t = t_of(0.7)
    hum = sweep(90, 180, 0.7) * 0.6 + sweep(180, 360, 0.7) * 0.3
    clank = sum(tone(600, 0.7, 0.02, 0.001, PLUCK) * 0 for _ in range(1))
    a = np.clip(t / 0.05, 0, 1) * np.clip((0.7 - t) / 0.25, 0, 1)
    return hum * a + mix(0.7, [(k * 0.12, tone(900, 0.05, 0.01, 0.001) * 0.3) for k in range(5)]) + clank


def ramp():
    t = t_of(0.5)
    return sweep(300, 1200, 0.5) * np.clip(t / 0.03, 0, 1) * np.clip((0.5 - t) / 0.2, 0, 1) * 0.7


def fly():
    n = noise(0.9)
    t = t_of(0.9)
    lo = bandpass(n, 300, 1200)
    hi = bandpass(n, 1200, 4000)
    k = t / 0.9
    a = np.sin(np.pi * k) ** 1.5
    return (lo * (1 - k) + hi * k) * a * 3 + sweep(400, 900, 0.9) * a * 0.2


def finish_line():
    chord = sum(tone(note(n), 0.9, 0.35, partials=BELL) for n in (72, 76, 79, 84)) * 0.35
    n = noise(0.9)
    shimmer = bandpass(n, 5000, 10000) * env(len(n), 0.003, 0.25) * 0.8
    return chord + shimmer


def purchase():
    n = noise(0.55)
    return mix(0.55, [(0.0, tone(note(88), 0.3, 0.06, 0.001, BELL)),
                      (0.0, bandpass(noise(0.08), 2000, 8000) * 0.4),
                      (0.09, tone(note(95), 0.45, 0.16, 0.001, BELL))]) + n * 0


def shot():
    t = t_of(0.16)
    pew = sweep(1400, 250, 0.16) * env(len(t), 0.001, 0.05)
    pop = bandpass(noise(0.16), 500, 6000) * env(len(t), 0.0005, 0.012)
    return pew * 0.7 + pop * 1.4


def hit():
    t = t_of(0.18)
    return np.sin(2 * np.pi * np.cumsum(np.geomspace(400, 120, len(t))) / RATE) * env(len(t), 0.001, 0.04) + \
        bandpass(noise(0.18), 1500, 7000) * env(len(t), 0.0005, 0.02) * 1.2


def chooser_tick():
    return tone(2400, 0.05, 0.008, 0.0005, ((1, 1.0), (2.3, 0.3)))


def decision():
    return mix(0.45, [(0.0, tone(note(79), 0.25, 0.08, partials=BELL)),
                      (0.09, tone(note(86), 0.36, 0.15, partials=BELL))])


def rung():
    return tone(note(67), 0.2, 0.06, 0.001, ((1, 1.0), (3.1, 0.3), (5.4, 0.1)))


def win():
    seq = [(0.0, 60, 0.18), (0.18, 64, 0.18), (0.36, 67, 0.18), (0.54, 72, 0.9)]
    out = mix(1.7, [(at, brass(note(n), d) * 0.4) for at, n, d in seq])
    out += mix(1.7, [(0.54, sum(brass(note(n), 0.9) for n in (64, 67)) * 0.2)])
    n = noise(1.7)
    out += mix(1.7, [(0.54, bandpass(n[:int(1.1 * RATE)], 5000, 10000) * env(int(1.1 * RATE), 0.003, 0.3) * 0.5)])
    return out


def lose():
    seq = [(0.0, 67, 0.3), (0.3, 66, 0.3), (0.6, 65, 0.6)]
    out = mix(1.3, [(at, brass(note(n - 12), d) * 0.45) for at, n, d in seq])
    t = t_of(1.3)
    return out * (1 - 0.3 * np.clip((t - 0.6) / 0.6, 0, 1) * (0.5 + 0.5 * np.sin(2 * np.pi * 6 * t)))


def button():
    return tone(1200, 0.07, 0.012, 0.0005, ((1, 1.0), (2, 0.3)))


SOUNDS = {
    "pickup": pickup, "gateUp": gate_up, "gateDown": gate_down, "finishGate": finish_gate, "currency": currency, "wrongPile": wrong_pile,
    "shredder": shredder, "cut": cut, "hand": hand, "step": step, "escalator": escalator,
    "ramp": ramp, "fly": fly, "finishLine": finish_line, "purchase": purchase, "shot": shot,
    "hit": hit, "chooserTick": chooser_tick, "decision": decision, "rung": rung, "win": win,
    "lose": lose, "button": button,
}
LOOPS = {"shredder"}


def write_wav(path, x):
    data = (np.clip(x, -1, 1) * 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def encode(tmp, out_dir, name, x, quality, lowpass=None):
    serial = zlib.crc32(name.encode()) & 0x7FFFFFFF  # stable: adding a sound changes no other file
    wav = os.path.join(tmp, os.path.basename(name) + ".wav")
    write_wav(wav, x)
    ogg = os.path.join(out_dir, name + ".ogg")
    os.makedirs(os.path.dirname(ogg), exist_ok=True)
    extra = ["--advanced-encode-option", f"lowpass_frequency={lowpass}"] if lowpass else []
    subprocess.run(["oggenc", "-Q", "-q", quality, "-s", str(serial), "--discard-comments", *extra,
                    "-o", ogg, wav], check=True, stderr=subprocess.DEVNULL)
    print(f"{ogg}: {len(x) / RATE:.2f} s, {os.path.getsize(ogg)} bytes")


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content", "sounds")
    only = sys.argv[2:]  # names to make again (default: all)
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, make in SOUNDS.items():
            if only and name not in only:
                continue
            x = np.asarray(make(), dtype=np.float64)
            x = x / (np.max(np.abs(x)) or 1.0) * 0.9
            if name not in LOOPS:
                x = fade(x)
            encode(tmp, out_dir, name, x, "-1" if name in LOOPS else "0")
        for theme in music.THEMES:
            if only and theme not in only:
                continue
            sections, lengths = music.theme_music(theme)
            for part, x in sections.items():
                print(f"  {theme}{part}: nominal {lengths[part]:.6f} s")
                # Under the effects the music needs no more than 10 kHz, and is a third smaller for it.
                encode(tmp, out_dir, f"music/{theme}{part}", x, "-1", lowpass=10)


if __name__ == "__main__":
    main()
