#!/usr/bin/env bash
# Photographs every level set for a look over the content: the start view as the
# player first sees it, then the view through the scope at the first scripted
# guard, and lays each series out as one labelled contact sheet (ImageMagick's
# montage). Needs a built launcher (a Release build is quickest):
#   scripts/level-views.sh build/release OUTDIR [FIRST LAST]
set -euo pipefail
build=${1:?build folder}
out=${2:?output folder}
first=${3:-1}
last=${4:-35}
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for m in $(seq "$first" "$last"); do
    nn=$(printf %02d "$m")
    # About the gun a player would carry then (a scoped one): the first on mission 1,
    # the best sniper rifle on 35. Guns 4, 9, ... 29 are assault rifles.
    gun=$(( (m - 1) * 29 / 34 ))
    [ $((gun % 5)) = 4 ] && gun=$((gun - 1))
    # Mission 1's tutorial holds the scope and the soldiers back until its steps are done.
    tutorial=""
    [ "$m" = 1 ] && tutorial="press Firebutton
key press z
wait 0.2
drag 1 640 420 -> 1000 420 over 0.3
wait 0.2
press Joystick
wait 3.2
press Firebutton
wait 0.2
drag 1 1000 420 -> 640 420 over 0.3
wait 0.2
press Zoombutton
wait 2.2
press Zoombutton
wait 0.5
press Jumpbutton
wait 0.5
press Crouchbutton
wait 0.5
press Crouchbutton
wait 1.3"
    cat >"$work/m$nn.script" <<SCRIPT
at 0.1 mission $m
gun $gun
load Ingame
wait 2.5
screenshot $out/start_$nn.png
$tutorial
key press z
wait 0.6
call Sniperscope SetZoomvalue 1
aim "Scriptedsoldier1/Hips/Chest/NeckHead" 0.14
wait 0.3
screenshot $out/scope_$nn.png
quit
SCRIPT
    rm -rf "$work/data"
    SDL_VIDEODRIVER=offscreen "$build/ridgeline" --scene Ingame --script "$work/m$nn.script" \
        --fixed-step --window 1280x720 --data-dir "$work/data" --seed 1 >"$work/m$nn.log" 2>&1 ||
        { echo "mission $m: launcher failed, see below"; tail -5 "$work/m$nn.log"; }
done
command -v montage >/dev/null || { echo "no montage (apt-get install imagemagick); shots are in $out"; exit 0; }
labels() {  # mission number, kind and look from the tables, one per shot
    python3 - "$root/content/tables/missions.json" "$first" "$last" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))["missions"]
for r in rows:
    if int(sys.argv[2]) <= r["mission"] <= int(sys.argv[3]):
        print(f'{r["mission"]} {r["kind"]} {r["look"]}')
PY
}
for series in start scope; do
    args=()
    i=0
    mapfile -t names < <(labels)
    for m in $(seq "$first" "$last"); do
        f="$out/${series}_$(printf %02d "$m").png"
        [ -f "$f" ] && args+=(-label "${names[$i]}" "$f")
        i=$((i + 1))
    done
    montage "${args[@]}" -tile 7x -geometry 320x180+4+4 -pointsize 16 -background '#202020' -fill white \
        "$out/sheet_$series.png"
done
echo "sheets: $out/sheet_start.png $out/sheet_scope.png"
