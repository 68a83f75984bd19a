#!/usr/bin/env bash
# The whole `huevista render` command on a 3840x2160 16-bit uncompressed TIFF with the demo's grade,
# against ffmpeg applying the same grade's exported 33-point cube (lut3d) to the same file. Runs
# both in turn RUNS times (default 5) and prints each one's median wall time, their ratio and each
# one's peak resident memory (where /usr/bin/time is present). Needs the program and the sample-data
# maker built in BUILD_DIR (default build/); installs nothing: without ffmpeg it says so and stops.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
runs=${RUNS:-5}
huevista=$build/app/huevista
sample_data=$build/tools/sample_data/huevista-sample-data

for tool in "$huevista" "$sample_data"; do
  if [ ! -x "$tool" ]; then
    echo "$tool is not built: cmake --build $build --target huevista huevista-sample-data"
    exit 1
  fi
done
if ! command -v ffmpeg >/dev/null; then
  echo "ffmpeg is not installed; this script installs nothing, so there is nothing to compare with."
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$sample_data" --out "$work/data" >/dev/null
export HUEVISTA_SUPPORT_DIR="$work/data" XDG_DATA_HOME="$work/home" XDG_DESKTOP_DIR="$work/desktop"
mkdir -p "$XDG_DESKTOP_DIR"
chart="$work/data/Huevista/Samples/TestChart_SL3C.exr"
frame="$work/frame.tif"

# The chart scaled to UHD, 16-bit RGB, no compression.
if command -v oiiotool >/dev/null; then
  oiiotool "$chart" --resize 3840x2160 -d uint16 --compression none -o "$frame"
else
  ffmpeg -loglevel error -i "$chart" -vf scale=3840:2160 -pix_fmt rgb48le -compression_algo raw "$frame"
fi

# The demo's grade (scripts/demo).
grade=(
  --set "Source Camera=Sony/FX6/S-Log3 / S-Gamut3.Cine"
  --set "Target Camera=ARRI/ALEXA Mini/LogC3 / Wide Gamut 3"
  --set "Apply Output Transform=on"
  --set "Exposure=-0.3"
  --set "CC Highs Hue=2.0"
  --set "CC Highs Amount=0.25"
  --set "Saturation=115"
  --set "YRGB Curve=0,0 0.25,0.22 0.75,0.78 1,1"
)
"$huevista" export-lut --size 33 "${grade[@]}" >/dev/null
# Under a plain name: the exported one has spaces, which the filter's arguments would split at.
cube="$work/grade.cube"
cp "$(ls "$XDG_DESKTOP_DIR"/*.cube | head -n 1)" "$cube"

render_huevista=("$huevista" render --in "$frame" --out "$work/huevista.tif" "${grade[@]}")
render_ffmpeg=(ffmpeg -y -loglevel error -i "$frame" -vf "lut3d=file=$cube" -pix_fmt rgb48le
  -compression_algo raw "$work/ffmpeg.tif")

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { print e - s }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
peak_mb() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident set size/ { printf "%.0f MB", $NF / 1024 }'
  else
    echo "unknown (no /usr/bin/time)"
  fi
}

"${render_huevista[@]}" >/dev/null  # warm the file cache and the data folder once
"${render_ffmpeg[@]}"
huevista_times=() ffmpeg_times=()
for ((run = 0; run < runs; run++)); do
  huevista_times+=("$(seconds "${render_huevista[@]}")")
  ffmpeg_times+=("$(seconds "${render_ffmpeg[@]}")")
done
huevista_median=$(printf '%s\n' "${huevista_times[@]}" | median)
ffmpeg_median=$(printf '%s\n' "${ffmpeg_times[@]}" | median)

echo "3840x2160 16-bit TIFF, demo grade, median of $runs alternating runs:"
printf '  huevista render      %.3f s  (peak %s)\n' "$huevista_median" "$(peak_mb "${render_huevista[@]}")"
printf '  ffmpeg lut3d (33^3)  %.3f s  (peak %s)\n' "$ffmpeg_median" "$(peak_mb "${render_ffmpeg[@]}")"
printf '  ratio                %.2fx\n' "$(awk -v h="$huevista_median" -v f="$ffmpeg_median" 'BEGIN { print h / f }')"
