#!/bin/sh
# The whole road a newcomer takes, as CI plays it with a replay that presses the screens'
# buttons by their paths: a fresh data directory, the home screen's Play, level 1 and its
# solution, the win screen (two keys) and its next button back to the level selection, level 2
# unlocked for a key and started, a run to the right into its first trick, and the lose
# screen's replay. Prints the run's line and the stored progress.
#   walk_through.sh GAME CONTENT_DIR RUN_DIR
set -eu
game=$1 content=$2 runs=$3
rm -rf "$runs" && mkdir -p "$runs"
# Level 1 starts at full black, half a second after its button; its solution's times count
# from there, and the finger leaves Right once the flag is reached.
{
  echo "0.20 click Home:BtnPlay"
  echo "0.60 click LevelSelectUI/Pages/Page0/Level1"
  awk '!/^#/ && NF { t = $1 + 1.10; $1 = ""; printf "%.2f%s\n", t, $0; last = t }
       END { printf "%.2f up Right\n", last + 3.0 }' "$content/levels/level_01.replay"
  echo "12.60 click WinUI/Popup/BtnNext"
  # (a screen takes presses again once the fade back is over, a second after full black)
  echo "14.60 click LevelSelectUI/Pages/Page0/Level2/Locked"
  echo "15.20 click LevelSelectUI/AskUnlock/Popup/BtnUnlock"
  echo "15.80 click LevelSelectUI/Pages/Page0/Level2"
  echo "16.80 down Right"
  echo "18.80 up Right"
  echo "20.40 click LoseUI/Popup/BtnReplay"
} > "$runs/walk.replay"
"$game" --headless --replay "$runs/walk.replay" --max-seconds 22 --data-dir "$runs/data"
"$game" --prefs --data-dir "$runs/data"
