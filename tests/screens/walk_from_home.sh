#!/bin/sh
# A player's first minute, as CI plays it: a fresh data directory, the home screen's Play, the
# first level's button, that level's solution, and the next level after the win. Prints the
# run's line and the stored progress.
#   walk_from_home.sh GAME CONTENT_DIR RUN_DIR
set -eu
game=$1 content=$2 runs=$3
rm -rf "$runs" && mkdir -p "$runs"
# The level starts at full black, half a second after its button; its solution's times count
# from there, and the finger leaves Right once the flag is reached.
{
  echo "0.20 click Home:BtnPlay"
  echo "0.60 click LevelSelectUI/Pages/Page0/Level1"
  awk '!/^#/ && NF { t = $1 + 1.10; $1 = ""; printf "%.2f%s\n", t, $0; last = t }
       END { printf "%.2f up Right\n", last + 3.0 }' "$content/levels/level_01.replay"
} > "$runs/walk.replay"
"$game" --headless --replay "$runs/walk.replay" --max-seconds 30 --data-dir "$runs/data"
"$game" --prefs --data-dir "$runs/data"
