"""The music of each theme, in sections the game strings together (see content/data/music/).

Each theme has an intro (one bar), two bed loops (two bars each: drums, bass and chords), a lead
loop of three bars and a loop of high notes of five bars, each a layer of its own over the beds,
and a finale cue. A section's notes fall inside its nominal length; what still rings after it is kept
as a tail that the game lets sound under the next section, so sections join without a seam. All
the sections of a theme are scaled by one factor, so they keep their balance.
"""
import numpy as np

RATE = 44100
TAIL = 0.4  # seconds kept after a section's nominal length
rng = np.random.default_rng(20270104)


def note(n):
    return 440.0 * 2 ** ((n - 69) / 12)


def t_of(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def env(n, attack, decay):
    t = np.arange(n) / RATE
    return np.clip(t / max(attack, 1e-4), 0, 1) * np.exp(-t / decay)


def band(x, lo, hi):
    spec = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    spec[(f < lo) | (f > hi)] = 0
    return np.fft.irfft(spec, len(x))


def noise(seconds):
    return rng.uniform(-1, 1, max(1, int(seconds * RATE)))


# ---- instruments: each returns samples starting at the note's attack -----------------------------

def kick(gain=1.0):
    t = t_of(0.35)
    f = 45 + 110 * np.exp(-t / 0.03)
    return np.sin(2 * np.pi * np.cumsum(f) / RATE) * env(len(t), 0.001, 0.12) * gain


def snare(gain=1.0):
    n = band(noise(0.2), 1200, 7000) * env(int(0.2 * RATE), 0.001, 0.05)
    t = t_of(0.2)
    return (n + 0.5 * np.sin(2 * np.pi * 190 * t) * env(len(t), 0.001, 0.04)) * gain


def clap(gain=1.0):
    out = np.zeros(int(0.25 * RATE))
    for k, at in enumerate((0.0, 0.011, 0.022)):
        burst = band(noise(0.2), 900, 5000) * env(int(0.2 * RATE), 0.0005, 0.012 if k < 2 else 0.06)
        i = int(at * RATE)
        out[i:i + len(burst)] += burst[:len(out) - i]
    return out * gain


def hat(gain=1.0, decay=0.018):
    n = int(0.15 * RATE)
    return band(noise(0.15), 7000, 15000) * env(n, 0.0005, decay) * gain


def shaker(gain=1.0):
    n = int(0.12 * RATE)
    return band(noise(0.12), 4000, 11000) * env(n, 0.012, 0.03) * gain


def drum(freq, gain=1.0, decay=0.16):
    t = t_of(0.5)
    f = freq * (1 + 0.5 * np.exp(-t / 0.02))
    body = np.sin(2 * np.pi * np.cumsum(f) / RATE) * env(len(t), 0.001, decay)
    slap = band(noise(0.5), 600, 3000) * env(len(t), 0.0005, 0.01) * 0.4
    return (body + slap) * gain


def tone(freq, seconds, partials, attack=0.004, decay=0.3, release=0.05, vibrato=0.0):
    t = t_of(seconds + release)
    ph = 2 * np.pi * freq * t
    if vibrato:
        ph += vibrato * np.sin(2 * np.pi * 5.2 * t) * np.clip(t / 0.25, 0, 1)
    x = sum(a * np.sin(k * ph) for k, a in partials)
    a = env(len(t), attack, decay) * np.clip((seconds + release - t) / release, 0, 1)
    return x * a


SAW = tuple((k, 0.6 / k) for k in range(1, 9))
SQUARE = tuple((k, 0.7 / k) for k in (1, 3, 5, 7, 9))
SOFT = ((1, 1.0), (2, 0.3), (3, 0.1))
BELL = ((1, 1.0), (2, 0.35), (3, 0.15), (4.2, 0.08))
REED = ((1, 1.0), (2, 0.5), (3, 0.45), (4, 0.2), (5, 0.15), (6, 0.08))


def pluck(freq, seconds, bright=0.5):
    """A plucked string: a delay line of noise, averaged with its neighbour on each pass."""
    n = int((seconds + 0.3) * RATE)
    d = max(2, int(round(RATE / freq)))
    line = band(noise(0.05), 0, 2000 + 8000 * bright)[:d].tolist()
    out = np.empty(n)
    for i in range(n):
        k = i % d
        v = line[k]
        out[i] = v
        line[k] = 0.996 * 0.5 * (v + line[(k + 1) % d])
    rel = np.clip((seconds + 0.3 - np.arange(n) / RATE) / 0.3, 0, 1)
    return out * rel * 3


# ---- the themes -----------------------------------------------------------------------------------
# Chords and notes are MIDI numbers; times in beats from the section's start, four beats a bar.

THEMES = {
    # Bright and open: light drums, a soft pad, a bell melody.
    "meadow": dict(
        bpm=105, root=43,
        bedA=[(43, (55, 59, 62, 67)), (48, (55, 60, 64, 67))],   # G, C
        bedB=[(40, (55, 59, 64, 67)), (38, (54, 57, 62, 66))],   # Em, D
        lead=[(0, 74, 1), (1, 76, 0.5), (1.5, 79, 1.5), (3, 76, 1), (4, 74, 1.5), (5.5, 71, 0.5),
              (6, 74, 2), (8, 79, 1), (9, 81, 1), (10, 79, 0.5), (10.5, 76, 0.5), (11, 74, 1)],
        leadInstr="bell", padInstr="soft", kit="soft"),
    # Driving: four on the floor, claps, off-beat hats, a square lead.
    "city": dict(
        bpm=126, root=45,
        bedA=[(45, (57, 60, 64)), (41, (57, 60, 65))],          # Am, F
        bedB=[(48, (55, 60, 64)), (43, (55, 59, 62))],          # C, G
        lead=[(0, 69, 0.5), (0.5, 72, 0.5), (1, 76, 1), (2.5, 74, 0.5), (3, 72, 1),
              (4, 69, 0.5), (4.5, 67, 0.5), (5, 69, 1.5), (7, 64, 1),
              (8, 72, 0.5), (8.5, 74, 0.5), (9, 76, 1), (10, 79, 0.5), (10.5, 76, 0.5), (11, 74, 1)],
        leadInstr="square", padInstr="saw", kit="club"),
    # Warm and dry: hand drums, shaker, a plucked string and a reed line.
    "desert": dict(
        bpm=98, root=38,
        bedA=[(38, (50, 53, 57, 62)), (36, (48, 52, 55, 60))],  # Dm, C
        bedB=[(34, (50, 53, 58, 62)), (36, (48, 52, 55, 60))],  # Bb, C
        lead=[(0, 69, 1.5), (1.5, 72, 0.5), (2, 70, 1), (3, 69, 1), (4, 67, 0.5), (4.5, 65, 0.5),
              (5, 67, 1), (6, 69, 2), (8, 74, 1), (9, 72, 0.5), (9.5, 69, 0.5), (10, 67, 1),
              (11, 65, 0.5), (11.5, 67, 0.5)],
        leadInstr="reed", padInstr="pluck", kit="hand"),
}


class Section:
    def __init__(self, bpm, beats):
        self.beat = 60.0 / bpm
        self.length = beats * self.beat
        self.out = np.zeros(int(round(self.length * RATE)) + int(TAIL * RATE))

    def put(self, at_beats, x, gain=1.0):
        i = int(round(at_beats * self.beat * RATE))
        n = min(len(x), len(self.out) - i)
        if n > 0:
            self.out[i:i + n] += x[:n] * gain

    def done(self):
        n = int(0.25 * RATE)
        self.out[-n:] *= np.linspace(1, 0, n) ** 2
        return self.out


def drums(sec, kit, bars, variant):
    for b in range(bars):
        o = 4 * b
        if kit == "club":
            for k in range(4):
                sec.put(o + k, kick(), 0.9)
            for k in (1, 3):
                sec.put(o + k, clap(), 0.45)
            for k in range(4):
                sec.put(o + k + 0.5, hat(decay=0.05 if variant else 0.02), 0.35)
            if variant:
                for k in range(4):
                    sec.put(o + k + 0.25, hat(), 0.12)
                    sec.put(o + k + 0.75, hat(), 0.12)
        elif kit == "soft":
            sec.put(o, kick(), 0.8)
            sec.put(o + 2.5 if variant else o + 2, kick(), 0.6)
            for k in (1, 3):
                sec.put(o + k, snare(), 0.3)
            for k in range(8):
                sec.put(o + k * 0.5, shaker(), 0.22 if k % 2 else 0.12)
        else:  # hand drums
            pattern = [(0, 90, 1.0), (1.5, 90, 0.6), (2, 180, 0.5), (3, 120, 0.55), (3.5, 180, 0.4)]
            if variant:
                pattern += [(0.75, 180, 0.35), (2.75, 180, 0.35)]
            for at, f, g in pattern:
                sec.put(o + at, drum(f, decay=0.2 if f < 100 else 0.08), g * 0.8)
            for k in range(8):
                sec.put(o + k * 0.5, shaker(), 0.2 if k % 2 else 0.1)


def harmony(sec, th, chords, variant):
    beat = sec.beat
    for b, (bass, chord) in enumerate(chords):
        o = 4 * b
        # The bass: roots on the beat, a fifth or an octave between.
        line = [(0, bass, 1.0), (1.5, bass, 0.5), (2, bass + (7 if variant else 12), 0.8),
                (3, bass, 0.6), (3.5, bass + 12, 0.4)]
        for at, n, d in line:
            sec.put(o + at, tone(note(n), d * beat, SOFT, 0.003, 0.25, 0.04), 0.5)
        if th["padInstr"] == "pluck":
            for k, at in enumerate((0, 0.5, 1, 2, 2.5, 3) if variant else (0, 1, 1.5, 2, 3)):
                n = chord[k % len(chord)] + 12
                sec.put(o + at, pluck(note(n), 0.5 * beat, 0.6), 0.35)
        else:
            partials = SAW if th["padInstr"] == "saw" else SOFT
            stabs = (0.5, 1.5, 2.5, 3.5) if th["padInstr"] == "saw" else ((0, 2) if variant else (0,))
            dur = 0.4 * beat if th["padInstr"] == "saw" else (2 if variant else 4) * beat * 0.95
            for at in stabs:
                for n in chord:
                    att = 0.004 if th["padInstr"] == "saw" else 0.08
                    dec = 0.15 if th["padInstr"] == "saw" else 1.5
                    sec.put(o + at, tone(note(n), dur, partials, att, dec, 0.06), 0.09)


def lead_note(th, n, seconds):
    f = note(n)
    kind = th["leadInstr"]
    if kind == "bell":
        return tone(f, seconds, BELL, 0.003, 0.45, 0.1) * 0.8
    if kind == "square":
        return tone(f, seconds, SQUARE, 0.003, 0.35, 0.04) * 0.55
    return tone(f, seconds, REED, 0.03, 2.0, 0.06, vibrato=0.004 * f / 100) * 0.5


def theme_music(name):
    th = THEMES[name]
    bpm = th["bpm"]
    out = {}

    intro = Section(bpm, 4)
    for k in range(4):
        intro.put(k, hat(decay=0.03), 0.25)
    bass, chord = th["bedA"][0]
    for n in chord:
        intro.put(0, tone(note(n), 3.6 * intro.beat, SOFT, 0.6 * intro.beat * 4, 3.0, 0.1), 0.1)
    for k, n in enumerate(sorted(chord)[:4]):
        intro.put(2 + 0.5 * k, lead_note(th, n + 12, 0.45 * intro.beat), 0.7)
    out["Intro"] = intro.done()

    for variant, key in ((0, "LoopA"), (1, "LoopB")):
        sec = Section(bpm, 8)
        drums(sec, th["kit"], 2, variant)
        harmony(sec, th, th["bedB" if variant else "bedA"], variant)
        out[key] = sec.done()

    lead = Section(bpm, 12)
    for at, n, d in th["lead"]:
        lead.put(at, lead_note(th, n, d * lead.beat * 0.9))
    out["Lead"] = lead.done()

    # Five bars of high, quiet notes from the lead's own scale: against the beds' four bars and
    # the lead's three, the three layers come round together only after sixty bars.
    scale = sorted({n % 12 for _, n, _ in th["lead"]})
    top = max(n for _, n, _ in th["lead"]) + 5
    pitches = [n for n in range(top - 14, top + 1) if n % 12 in scale]
    arp = Section(bpm, 20)
    pick = np.random.default_rng(len(name) * 7919 + bpm)
    for bar in range(5):
        hits = (0, 0.75, 1.5, 2.5, 3) if bar % 2 == 0 else (0.5, 1, 2, 3.5)
        for at in hits:
            n = pitches[int(pick.integers(len(pitches)))]
            arp.put(4 * bar + at, tone(note(n), 0.3 * arp.beat, BELL, 0.002, 0.12, 0.05), 0.22)
    out["Arp"] = arp.done()

    fin = Section(bpm, 6)
    bass, chord = th["bedA"][0]
    for k, n in enumerate(list(chord) + [chord[0] + 12, chord[1] + 12]):
        fin.put(0.5 * k, lead_note(th, n + 12, 0.5 * fin.beat), 0.6)
    fin.put(3, kick(), 0.9)
    for n in list(chord) + [bass, bass + 12]:
        fin.put(3, tone(note(n), 2.6 * fin.beat, SAW if th["padInstr"] == "saw" else SOFT, 0.01, 1.2, 0.4), 0.14)
    fin.put(3, band(noise(1.5), 5000, 11000) * env(int(1.5 * RATE), 0.003, 0.4), 0.25)
    out["Finale"] = fin.done()

    # One scale for the whole theme: the loudest moment (a bed with the lead over it) peaks at 0.9.
    n = min(len(out["LoopA"]), len(out["Lead"]))
    loudest = max(np.max(np.abs(out[k][:n] + out["Lead"][:n])) for k in ("LoopA", "LoopB"))
    loudest = max(loudest, max(np.max(np.abs(x)) for x in out.values()))
    scale = 0.9 / loudest
    lengths = {"Intro": intro.length, "LoopA": 8 * intro.beat, "LoopB": 8 * intro.beat,
               "Lead": lead.length, "Arp": arp.length, "Finale": fin.length}
    return {k: x * scale for k, x in out.items()}, lengths
