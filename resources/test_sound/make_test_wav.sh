#!/usr/bin/env bash
# Makes the wizard's test sound, test.wav, into a program folder: a short spoken phrase over
# a soft two-note chime, 44100 Hz mono 16-bit, about four seconds. The wizard plays it in a
# loop, so it starts and ends in silence (faded at both ends), and the seam is not heard.
# Without espeak-ng the chime alone is made.
#   make_test_wav.sh <program folder>
set -euo pipefail
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fmt=(-r 44100 -c 1 -b 16)
# The chime: two bell-like notes (a sine with a quick attack and a long decay) a fifth apart.
sox -n "${fmt[@]}" "$work/note1.wav" synth 1.2 sine 784 fade l 0.005 1.2 1.1 gain -14
sox -n "${fmt[@]}" "$work/note2.wav" synth 1.4 sine 1175 fade l 0.005 1.4 1.3 gain -16
sox "$work/note1.wav" "$work/note2.wav" "${fmt[@]}" "$work/chime.wav" splice -q 0.35
if command -v espeak-ng >/dev/null; then
  espeak-ng -v en -s 150 -p 55 -w "$work/voice.raw.wav" "Hello! This is your test sound."
  # Speech pitched as it is, lightly warmed, a little room, then level.
  sox "$work/voice.raw.wav" "${fmt[@]}" "$work/voice.wav" \
    highpass 120 equalizer 3000 1q 2 reverb 20 50 40 gain -n -4
  # The phrase after the chime, with a pause at the end so the loop breathes.
  sox "$work/chime.wav" "$work/voice.wav" "${fmt[@]}" "$work/joined.wav" pad 0 0.4
else
  sox "$work/chime.wav" "${fmt[@]}" "$work/joined.wav" pad 0 1.5
fi
# Fades to exact silence at both ends: the loop's seam lands on zeros.
length=$(soxi -D "$work/joined.wav")
sox "$work/joined.wav" "${fmt[@]}" "$out/test.wav" fade t 0.02 "$length" 0.3 gain -n -3
