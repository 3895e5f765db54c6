#!/usr/bin/env bash
# Makes the starter background and fun sounds into a program folder: synthesised with sox,
# the spoken ones with espeak-ng (skipped when it is not installed). 44100 Hz mono 16-bit.
#   make_sounds.sh <program folder>
set -euo pipefail
out=$1
back=$out/backsounds
fun=$out/emoticsounds
mkdir -p "$back" "$fun"
fmt=(-r 44100 -c 1 -b 16)
# Background: soft rain (filtered noise with slow swells) and a low room hum.
sox -n "${fmt[@]}" "$back/Rain.wav" synth 20 pinknoise lowpass 3000 highpass 200 tremolo 0.3 30 gain -12 fade 1 20 1
sox -n "${fmt[@]}" "$back/Hum.wav" synth 20 sine 55 sine 110 brownnoise remix 1,2,3 lowpass 400 gain -14 fade 1 20 1
# Fun sounds: applause (bursts of noise) and a drum roll (fast noise pulses rising).
sox -n "${fmt[@]}" "$fun/Applause.wav" synth 2.5 whitenoise tremolo 23 90 bandpass 2500 1.5q gain -6 fade 0.1 2.5 0.8
sox -n "${fmt[@]}" "$fun/Drum roll.wav" synth 2 pinknoise tremolo 18 100 lowpass 900 gain -3 fade 0.3 2 0.4
if command -v espeak-ng >/dev/null; then
  espeak-ng -v en -s 150 -w "$fun/Hello.raw.wav" "Hello there!"
  espeak-ng -v en -s 150 -w "$fun/Bye.raw.wav" "Bye bye, see you soon!"
  for name in Hello Bye; do
    sox "$fun/$name.raw.wav" "${fmt[@]}" "$fun/$name.wav" gain -n -3
    rm -f "$fun/$name.raw.wav"
  done
else
  sox -n "${fmt[@]}" "$fun/Hello.wav" synth 0.25 sine 660 : synth 0.35 sine 880 gain -6
  sox -n "${fmt[@]}" "$fun/Bye.wav" synth 0.25 sine 880 : synth 0.35 sine 660 gain -6
fi
