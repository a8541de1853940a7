#!/usr/bin/env python3
"""Synthesises the game's sound effects and writes them as mono 22050 Hz 16-bit WAV files.

    python3 tools/make_sounds.py [--out assets] [--check] [--only SFX/UI/button ...]

Pure Python (math, random, wave): no third-party package is needed. Every sound is drawn from a fixed
seed, so running the tool again gives byte-identical files. Loops (ambient sounds, hums, alarms) are
made seamless: tones complete whole cycles over the loop, noise beds are cross-faded over the seam.
"""

import io
import math
import os
import random
import struct
import sys
import wave

import generated

RATE = 22050
TAU = 2.0 * math.pi


# ---------------------------------------------------------------------------------------------------
# Building blocks. A sound is a list of floats in [-1, 1].

def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def n_samples(seconds):
    return int(round(seconds * RATE))


def mix(dst, src, start=0, gain=1.0):
    """Adds src into dst from sample `start` (dst grows when needed)."""
    end = start + len(src)
    if end > len(dst):
        dst.extend([0.0] * (end - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v * gain
    return dst


def mix_wrapped(dst, src, start, gain=1.0):
    """Adds src into dst from `start`, wrapping around the end (for loops)."""
    n = len(dst)
    for i, v in enumerate(src):
        dst[(start + i) % n] += v * gain
    return dst


def envelope(n, attack, decay_rate=None, release=0.0, hold=None):
    """Attack (s) linear, then exponential decay with `decay_rate` (1/s) or a hold and a linear release."""
    out = []
    a = max(1, n_samples(attack))
    r = n_samples(release)
    for i in range(n):
        t = i / RATE
        if i < a:
            g = i / a
        elif decay_rate is not None:
            g = math.exp(-decay_rate * (t - attack))
        else:
            g = 1.0
        if r and i >= n - r:
            g *= (n - i) / r
        out.append(g)
    return out


def tone(freq, seconds, harmonics=((1, 1.0),), phase=0.0):
    n = n_samples(seconds)
    out = []
    for i in range(n):
        t = i / RATE
        v = 0.0
        for h, amp in harmonics:
            if freq * h < RATE / 2:
                v += amp * math.sin(TAU * freq * h * t + phase)
        out.append(v)
    return out


def sweep(f0, f1, seconds, shape=1.0, harmonics=((1, 1.0),)):
    """A tone gliding from f0 to f1 (shape > 1 glides late, < 1 early); the phase is integrated."""
    n = n_samples(seconds)
    out = []
    phase = 0.0
    for i in range(n):
        x = i / max(1, n - 1)
        f = f0 + (f1 - f0) * (x ** shape)
        phase += TAU * f / RATE
        v = 0.0
        for h, amp in harmonics:
            if f * h < RATE / 2:
                v += amp * math.sin(h * phase)
        out.append(v)
    return out


def noise(seconds, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n_samples(seconds))]


def lowpass(x, cutoff):
    """One-pole low-pass; cutoff in Hz, constant or a function of the sample index."""
    out = []
    y = 0.0
    for i, v in enumerate(x):
        c = cutoff(i) if callable(cutoff) else cutoff
        a = 1.0 - math.exp(-TAU * c / RATE)
        y += a * (v - y)
        out.append(y)
    return out


def highpass(x, cutoff):
    low = lowpass(x, cutoff)
    return [v - l for v, l in zip(x, low)]


def apply(x, env):
    return [v * g for v, g in zip(x, env)]


def normalise(x, peak):
    m = max((abs(v) for v in x), default=0.0)
    if m <= 0.0:
        return x
    return [v * peak / m for v in x]


def fade_edges(x, fade_in=0.002, fade_out=0.01):
    """Short fades so that a one-shot sound starts and ends at zero (no click)."""
    n = len(x)
    a, r = n_samples(fade_in), n_samples(fade_out)
    out = list(x)
    for i in range(min(a, n)):
        out[i] *= i / a
    for i in range(min(r, n)):
        out[n - 1 - i] *= i / r
    return out


def seamless(x, length, fade):
    """x holds length + fade samples: fold the tail over the head, so that sample length - 1 flows into 0."""
    out = list(x[:length])
    for i in range(fade):
        w = i / fade
        out[i] = x[i] * w + x[length + i] * (1.0 - w)
    return out


# ---------------------------------------------------------------------------------------------------
# The sounds

def explosion(seed, seconds, body_hz, rumble_decay):
    rng = random.Random(seed)
    n = n_samples(seconds)
    # A noise burst whose brightness falls quickly: crack, then rumble.
    crack = lowpass(noise(seconds, rng), lambda i: 300.0 + 5200.0 * math.exp(-9.0 * i / RATE))
    body = apply(crack, envelope(n, 0.004, decay_rate=rumble_decay))
    # A low thump that drops in pitch.
    thump = apply(sweep(body_hz * 1.8, body_hz * 0.6, seconds, shape=0.4), envelope(n, 0.003, decay_rate=7.0))
    # A few debris crackles in the tail.
    debris = silence(seconds)
    for _ in range(14):
        at = rng.uniform(0.08, seconds * 0.7)
        d = apply(highpass(noise(0.012, rng), 1500.0), envelope(n_samples(0.012), 0.001, decay_rate=300.0))
        mix(debris, d, n_samples(at), gain=rng.uniform(0.15, 0.35) * math.exp(-2.5 * at))
    out = mix(mix(body, thump, 0, 0.9), debris, 0, 1.0)
    return normalise(fade_edges(out[:n], 0.001, 0.08), 0.9)


def rotor(seconds, rate_from, rate_to, gain_from, gain_to, seed, ramp=(0.0, 1.0)):
    """Helicopter: a chopping rotor (filtered noise pulses) over a turbine whine; rate in blade passes/s.
    Rate and gain go from their first to their last value between the two fractions of the clip in ramp
    (and hold before and after): a spin-up at the start, a spin-down at the end."""
    rng = random.Random(seed)
    n = n_samples(seconds)
    bed = lowpass(noise(seconds, rng), 700.0)
    whine_f0, whine_f1 = 900.0 + 25.0 * rate_from, 900.0 + 25.0 * rate_to
    whine = sweep(whine_f0, whine_f1, seconds, harmonics=((1, 1.0), (2, 0.3)))
    out = []
    phase = 0.0
    for i in range(n):
        x = min(1.0, max(0.0, (i / (n - 1) - ramp[0]) / (ramp[1] - ramp[0])))
        rate = rate_from + (rate_to - rate_from) * x
        gain = gain_from + (gain_to - gain_from) * x
        phase += rate / RATE
        p = phase - math.floor(phase)
        chop = math.exp(-p * 9.0)  # a sharp rise each blade pass, then a fall
        out.append(gain * (bed[i] * (0.25 + 1.6 * chop) + 0.05 * whine[i]))
    return normalise(fade_edges(out, 0.05, 0.25), 0.85)


def click(seed):
    rng = random.Random(seed)
    n = n_samples(0.06)
    body = apply(tone(1800.0, 0.06, ((1, 1.0), (2, 0.25))), envelope(n, 0.0008, decay_rate=90.0))
    tick = apply(highpass(noise(0.06, rng), 3000.0), envelope(n, 0.0003, decay_rate=400.0))
    return normalise(fade_edges(mix(body, tick, 0, 0.6)), 0.6)


def building_tap():
    # A soft wooden "tok" with a short pitch drop.
    n = n_samples(0.16)
    body = apply(sweep(520.0, 380.0, 0.16, shape=0.5, harmonics=((1, 1.0), (2, 0.35), (3, 0.1))),
                 envelope(n, 0.002, decay_rate=28.0))
    return normalise(fade_edges(body), 0.7)


def bell(freq, seconds, decay):
    n = n_samples(seconds)
    partials = ((1, 1.0), (2.0, 0.45), (3.0, 0.2), (4.2, 0.12))
    v = tone(freq, seconds, partials)
    return apply(v, envelope(n, 0.002, decay_rate=decay, release=0.05))


def money():
    # Two bright coin pings, a fourth apart.
    out = silence(0.45)
    mix(out, bell(1318.5, 0.3, 14.0), 0, 0.8)                       # E6
    mix(out, bell(1760.0, 0.33, 12.0), n_samples(0.09), 1.0)        # A6
    return normalise(fade_edges(out), 0.7)


def level_up():
    # A rising major arpeggio that ends on a held, gently vibrating chord.
    out = silence(1.0)
    notes = (523.25, 659.25, 783.99, 1046.5)  # C5 E5 G5 C6
    for k, f in enumerate(notes):
        start = n_samples(0.09 * k)
        length = 1.0 - 0.09 * k
        n = n_samples(length)
        v = tone(f, length, ((1, 1.0), (2, 0.3), (3, 0.12)))
        vib = [1.0 + 0.15 * math.sin(TAU * 5.5 * i / RATE) for i in range(n)]
        mix(out, apply(apply(v, vib), envelope(n, 0.004, decay_rate=3.5 + k)), start, 0.8 if k < 3 else 1.0)
    return normalise(fade_edges(out, 0.002, 0.15), 0.75)


def notification():
    # A two-tone marimba-like chime: G5 then D6.
    out = silence(0.5)
    for k, f in enumerate((783.99, 1174.66)):
        n = n_samples(0.38)
        v = tone(f, 0.38, ((1, 1.0), (4, 0.2), (10, 0.05)))
        mix(out, apply(v, envelope(n, 0.002, decay_rate=11.0, release=0.05)), n_samples(0.12 * k), 1.0)
    return normalise(fade_edges(out), 0.65)


def rain(seconds=6.0):
    rng = random.Random(7)
    fade = n_samples(0.4)
    total = n_samples(seconds) + fade
    # A soft hiss, its top rolled off (two poles) so that it patters rather than fizzes...
    hiss = highpass(lowpass(lowpass([rng.uniform(-1.0, 1.0) for _ in range(total)], 2800.0), 2800.0), 300.0)
    # ...with a slow, breathing swell and many tiny drops.
    bed = [v * (0.8 + 0.2 * math.sin(TAU * 0.45 * i / RATE)) for i, v in enumerate(hiss)]
    drops = [0.0] * total
    for _ in range(int(seconds * 70)):
        at = rng.randrange(0, total)
        f = rng.uniform(1800.0, 4200.0)
        length = n_samples(0.018)
        d = [math.sin(TAU * f * i / RATE) * math.exp(-i / (0.0035 * RATE)) for i in range(length)]
        mix(drops, d, at, gain=rng.uniform(0.05, 0.22))
    out = [b + d for b, d in zip(bed, drops[:total])]
    return normalise(seamless(out, n_samples(seconds), fade), 0.6)


def birds(seconds=8.0):
    rng = random.Random(11)
    length = n_samples(seconds)
    out = [0.0] * length
    # A quiet leaf rustle under the song.
    bed = lowpass(highpass([rng.uniform(-1.0, 1.0) for _ in range(length + n_samples(0.3))], 800.0), 3000.0)
    bed = seamless(bed, length, n_samples(0.3))
    mix_wrapped(out, bed, 0, 0.04)
    # Three birds, near and far, each singing short phrases of chirps (fast up-down glides) now and then;
    # phrases that run past the end wrap to the start, so the loop has no seam.
    voices = ((2600.0, 4200.0, 1.0, 1.6), (3300.0, 5200.0, 0.75, 2.1), (2200.0, 3400.0, 0.45, 2.7))
    for lo, hi, gain, spacing in voices:
        t = rng.uniform(0.0, spacing)
        while t < seconds:
            for _ in range(rng.randint(3, 6)):
                dur = rng.uniform(0.04, 0.09)
                f0 = rng.uniform(lo, hi)
                f1 = f0 * rng.uniform(1.15, 1.45) if rng.random() < 0.6 else f0 * rng.uniform(0.7, 0.85)
                n = n_samples(dur)
                c = sweep(f0, f1, dur, shape=0.7, harmonics=((1, 1.0), (2, 0.08)))
                # A rounded envelope (sine window) keeps chirps soft.
                env = [math.sin(math.pi * i / max(1, n - 1)) ** 2 for i in range(n)]
                mix_wrapped(out, apply(c, env), n_samples(t), rng.uniform(0.5, 0.9) * gain)
                t += dur + rng.uniform(0.02, 0.07)
            t += rng.uniform(0.6, 1.4) * spacing
    return normalise(out, 0.55)


def crickets(seconds=4.0):
    rng = random.Random(13)
    length = n_samples(seconds)
    out = [0.0] * length
    # Chirps of 3 pulses at 4.6 kHz, amplitude-modulated; two crickets out of step.
    for carrier, period, offset, gain in ((4600.0, 0.5, 0.0, 1.0), (4150.0, 0.4, 0.17, 0.6)):
        t = offset
        while t < seconds - 1e-6:
            for p in range(3):
                pulse_len = 0.018
                n = n_samples(pulse_len)
                v = [math.sin(TAU * carrier * i / RATE) * math.sin(math.pi * i / (n - 1)) for i in range(n)]
                mix_wrapped(out, v, n_samples(t + p * 0.026), gain * rng.uniform(0.8, 1.0))
            t += period
    # The night air: a very low hiss.
    fade = n_samples(0.2)
    air = seamless(lowpass([rng.uniform(-1.0, 1.0) for _ in range(length + fade)], 1200.0), length, fade)
    mix_wrapped(out, air, 0, 0.05)
    return normalise(out, 0.45)


def thunder(seed, seconds, crack):
    """Rolling thunder: a low rumble of filtered noise in a few swells; `crack` adds a sharp lightning
    crack at the start (a strike close by)."""
    rng = random.Random(seed)
    n = n_samples(seconds)
    rumble = lowpass(lowpass(noise(seconds, rng), 180.0), 260.0)
    # Swells: the rumble rolls in two or three waves that die away.
    swells = [(rng.uniform(0.0, 0.15), rng.uniform(0.8, 1.0))]
    for _ in range(rng.randint(1, 2)):
        swells.append((rng.uniform(0.4, seconds * 0.5), rng.uniform(0.45, 0.8)))
    shape = [0.0] * n
    for at, gain in swells:
        start = n_samples(at)
        env = envelope(n - start, 0.12, decay_rate=1.6)
        for i, g in enumerate(env):
            shape[start + i] += g * gain
    out = [r * s for r, s in zip(rumble, shape)]
    if crack:
        snap = apply(highpass(noise(0.35, rng), 900.0), envelope(n_samples(0.35), 0.001, decay_rate=14.0))
        boom = apply(sweep(90.0, 35.0, 0.8, shape=0.5), envelope(n_samples(0.8), 0.004, decay_rate=4.0))
        mix(out, snap, 0, 0.9)
        mix(out, boom, 0, 0.7)
    return normalise(fade_edges(out[:n], 0.002, 0.4), 0.9)


def electric_hum(seconds=1.0):
    # Mains hum: 50 Hz with its odd-heavy harmonics and a little buzz; whole cycles make the loop seamless.
    n = n_samples(seconds)
    harmonics = ((1, 0.5), (2, 1.0), (3, 0.45), (4, 0.3), (6, 0.18), (8, 0.08), (12, 0.04))
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(a * math.sin(TAU * 50.0 * h * t) for h, a in harmonics)
        wobble = 1.0 + 0.1 * math.sin(TAU * 2.0 * t)  # 2 Hz: also whole cycles per second
        out.append(v * wobble)
    return normalise(out, 0.5)


def alarm(seconds=1.0):
    # A two-tone warble siren: the frequency swings 620 <-> 980 Hz twice a second; its mean (800 Hz) and
    # the swing complete whole cycles over the loop, so the phase closes exactly.
    n = n_samples(seconds)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 800.0 + 180.0 * math.sin(TAU * 2.0 * t)
        v = math.sin(phase) + 0.35 * math.sin(3 * phase) + 0.15 * math.sin(5 * phase)
        out.append(v)
        phase += TAU * f / RATE
    return normalise(out, 0.6)


def tree_fall(seed=31, seconds=2.6):
    # A creak that rises as the trunk gives way, a rush of leaves, then the thud of the trunk on the ground.
    rng = random.Random(seed)
    n = n_samples(seconds)
    creak = apply(sweep(140.0, 260.0, 1.2, shape=1.5, harmonics=((1, 1.0), (2, 0.5), (3, 0.3))),
                  envelope(n_samples(1.2), 0.2, release=0.3))
    rush = apply(lowpass(noise(1.2, rng), lambda i: 900.0 + 2500.0 * i / n_samples(1.2)), envelope(n_samples(1.2), 0.6, release=0.1))
    thud = explosion(seed, 1.2, body_hz=40.0, rumble_decay=5.0)
    out = silence(seconds)
    mix(out, creak, 0, 0.35)
    mix(out, rush, n_samples(0.7), 0.45)
    mix(out, thud, n_samples(1.8), 0.8)
    return normalise(fade_edges(out[:n], 0.005, 0.1), 0.85)


def rock_sink(seed=32, seconds=2.2):
    # Stone grinding on stone as the rock settles into the ground, ending in a low knock.
    rng = random.Random(seed)
    n = n_samples(seconds)
    grind = apply(lowpass(noise(seconds, rng), lambda i: 380.0 + 180.0 * math.sin(TAU * 3.0 * i / RATE)),
                  envelope(n, 0.15, release=0.5))
    knock = apply(sweep(90.0, 50.0, 0.5, shape=0.5), envelope(n_samples(0.5), 0.003, decay_rate=9.0))
    out = silence(seconds)
    mix(out, grind, 0, 0.8)
    mix(out, knock, n_samples(1.8), 0.7)
    return normalise(fade_edges(out[:n], 0.005, 0.05), 0.8)


def river_flow(seconds=6.0):
    """The river: a low, gurgling rush (rolled-off noise with a slow swell) and a few bubbles."""
    rng = random.Random(41)
    fade = n_samples(0.5)
    total = n_samples(seconds) + fade
    rush = lowpass(lowpass([rng.uniform(-1.0, 1.0) for _ in range(total)], 900.0), 900.0)
    bed = [v * (0.75 + 0.25 * math.sin(TAU * 0.3 * i / RATE)) for i, v in enumerate(rush)]
    bubbles = [0.0] * total
    for _ in range(int(seconds * 9)):
        at = rng.randrange(0, total)
        length = n_samples(0.05)
        f0 = rng.uniform(350.0, 900.0)
        b = [math.sin(TAU * f0 * (1.0 + 1.5 * i / length) * i / RATE) * math.exp(-i / (0.012 * RATE)) for i in range(length)]
        mix(bubbles, b, at, gain=rng.uniform(0.04, 0.12))
    out = [a + b for a, b in zip(bed, bubbles[:total])]
    return normalise(seamless(out, n_samples(seconds), fade), 0.55)


def flood_wave(seconds=4.0):
    """The burst's wave running down the valley: a heavy, roaring torrent."""
    rng = random.Random(42)
    fade = n_samples(0.4)
    total = n_samples(seconds) + fade
    roar = lowpass([rng.uniform(-1.0, 1.0) for _ in range(total)], 1400.0)
    rumble = lowpass(lowpass([rng.uniform(-1.0, 1.0) for _ in range(total)], 120.0), 120.0)
    rumble = normalise(rumble, 1.0)
    out = [0.6 * r * (0.8 + 0.2 * math.sin(TAU * 0.7 * i / RATE)) + 0.5 * u for i, (r, u) in enumerate(zip(roar, rumble))]
    return normalise(seamless(out, n_samples(seconds), fade), 0.8)


def dam_burst(seed=43, seconds=3.2):
    """The dam breaking: a deep crack, concrete grinding apart, then water bursting through."""
    rng = random.Random(seed)
    n = n_samples(seconds)
    boom = explosion(seed=seed, seconds=1.8, body_hz=38.0, rumble_decay=2.2)
    grind = apply(lowpass(noise(1.6, rng), lambda i: 500.0 + 300.0 * math.sin(TAU * 3.0 * i / RATE)),
                  envelope(n_samples(1.6), 0.05, decay_rate=1.8))
    gush = apply(highpass(lowpass(noise(2.4, rng), 2600.0), 200.0), envelope(n_samples(2.4), 0.25, decay_rate=0.9))
    out = silence(seconds)
    mix(out, boom, 0, 0.9)
    mix(out, grind, n_samples(0.3), 0.5)
    mix(out, gush, n_samples(0.8), 0.6)
    return normalise(fade_edges(out[:n], 0.002, 0.2), 0.9)
def ship_horn(seed=41, seconds=2.6):
    """A cargo ship's horn: two low reedy tones a minor third apart, a breathy onset, a slow swell and a
    short tail, with a little air noise through it."""
    rng = random.Random(seed)
    n = n_samples(seconds)
    reed = ((1, 1.0), (2, 0.55), (3, 0.38), (4, 0.22), (5, 0.14), (6, 0.08))
    out = mix(tone(98.0, seconds, reed), tone(116.5, seconds, reed, phase=0.7), 0, 0.8)
    out = lowpass(out, 900.0)
    air = lowpass(highpass(noise(seconds, rng), 300.0), 1800.0)
    out = mix(out, air, 0, 0.12)
    swell = envelope(n, attack=0.18, release=0.55)
    swell = [g * (0.85 + 0.15 * min(1.0, i / (RATE * 0.8))) for i, g in enumerate(swell)]
    return fade_edges(normalise(apply(out, swell), 0.8))


SOUNDS = {
    "SFX/Explosao/1": lambda: explosion(seed=1, seconds=1.6, body_hz=55.0, rumble_decay=3.2),
    "SFX/Explosao/2": lambda: explosion(seed=2, seconds=1.9, body_hz=45.0, rumble_decay=2.6),
    # The take-off: 2 s of spin-up, then the climb until the loading screen covers it (3.5 s in all).
    "SFX/Helicoptero/decola": lambda: rotor(3.6, rate_from=6.0, rate_to=17.0, gain_from=0.35, gain_to=1.0, seed=3,
                                            ramp=(0.0, 2.0 / 3.6)),
    # The landing: the approach at full speed (about 7.6 s), then 2 s of spin-down on the pad.
    "SFX/Helicoptero/pousa": lambda: rotor(9.6, rate_from=17.0, rate_to=5.0, gain_from=1.0, gain_to=0.3, seed=4,
                                           ramp=(7.6 / 9.6, 1.0)),
    "SFX/UI/button": lambda: click(seed=5),
    "SFX/UI/building": building_tap,
    "SFX/UI/money": money,
    "SFX/UI/levelup": level_up,
    "SFX/UI/notification": notification,
    "SFX/Ambient/rain": rain,
    "SFX/Ambient/birds": birds,
    "SFX/Ambient/crickets": crickets,
    "SFX/Trovao/1": lambda: thunder(seed=21, seconds=4.5, crack=False),
    "SFX/Trovao/2": lambda: thunder(seed=22, seconds=5.5, crack=False),
    "SFX/Raio/1": lambda: thunder(seed=23, seconds=4.0, crack=True),
    "SFX/Raio/2": lambda: thunder(seed=24, seconds=4.8, crack=True),
    "SFX/Loop/electric_hum": electric_hum,
    "SFX/Loop/alarm": alarm,
    "SFX/Clearing/tree": tree_fall,
    "SFX/Clearing/rock": rock_sink,
    "SFX/River/flow": river_flow,
    "SFX/River/wave": flood_wave,
    "SFX/River/burst": dam_burst,
    "SFX/Navio/horn": ship_horn,
}


def wav(samples):
    """A sound as the bytes of its WAV file."""
    frames = bytearray()
    for v in samples:
        s = int(round(max(-1.0, min(1.0, v)) * 32767.0))
        frames += struct.pack("<h", s)
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
    return buffer.getvalue()


def main(argv):
    args = generated.parse_args(__doc__, argv, lambda parser: parser.add_argument(
        "--only", nargs="*", help="resource paths to make (default: all)"))
    names = args.only or sorted(SOUNDS)
    unknown = [name for name in names if name not in SOUNDS]
    if unknown:
        print(f"unknown sound {unknown[0]}; known: {', '.join(sorted(SOUNDS))}", file=sys.stderr)
        return 1
    return generated.emit(__file__, args, {name + ".wav": wav(SOUNDS[name]()) for name in names})


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
