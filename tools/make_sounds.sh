#!/usr/bin/env bash
# Makes the app's three sounds with sox (Debian package "sox", installed by
# scripts/setup) and writes them to app/assets/sounds/. The files are
# committed; run this only to change them.
#   tools/make_sounds.sh [output dir]
set -euo pipefail
out=${1:-"$(dirname "$0")/../app/assets/sounds"}
mkdir -p "$out"
fmt=(-r 44100 -b 16 -c 1)
# Quiet, and the same bytes on every run.
export SOX_OPTS="-V1 -R"

# tock: a short woody knock (a damped low sine with a click of noise).
sox -n "${fmt[@]}" "$out/tock_body.wav" synth 0.09 sine 880 fade q 0 0.09 0.085 gain -6
sox -n "${fmt[@]}" "$out/tock_click.wav" synth 0.012 pinknoise fade q 0 0.012 0.01 gain -14
sox -m "$out/tock_body.wav" "$out/tock_click.wav" "${fmt[@]}" "$out/tock.wav" norm -3
rm -f "$out/tock_body.wav" "$out/tock_click.wav"

# tada: two rising major chords, the second held.
sox -n "${fmt[@]}" "$out/tada_1.wav" synth 0.16 pluck C5 pluck E5 pluck G5 fade q 0.005 0.16 0.04
sox -n "${fmt[@]}" "$out/tada_2.wav" synth 0.9 pluck C5 pluck E5 pluck G5 pluck C6 fade q 0.005 0.9 0.5
sox "$out/tada_1.wav" "$out/tada_2.wav" "${fmt[@]}" "$out/tada.wav" norm -3
rm -f "$out/tada_1.wav" "$out/tada_2.wav"

# applause: bursts of filtered noise (claps) over a soft noise bed, 2.4 s.
parts=()
for i in $(seq 0 23); do
  start=$(awk -v i="$i" 'BEGIN { srand(i + 7); printf "%.3f", i * 0.09 + rand() * 0.05 }')
  sox -n "${fmt[@]}" "$out/clap_$i.wav" synth 0.03 whitenoise highpass 900 fade q 0 0.03 0.025 pad "$start"
  parts+=("$out/clap_$i.wav")
done
sox -n "${fmt[@]}" "$out/bed.wav" synth 2.4 pinknoise highpass 500 gain -22 fade q 0.2 2.4 0.8
sox -m "${parts[@]}" "$out/bed.wav" "${fmt[@]}" "$out/applause.wav" trim 0 2.4 fade q 0 2.4 0.8 norm -3
rm -f "${parts[@]}" "$out/bed.wav"
