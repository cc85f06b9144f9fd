#!/bin/sh
# The whole road a newcomer takes, as CI plays it with a replay that presses the screens'
# buttons by their paths: a fresh data directory, the home screen's shop (a free key for a
# video, which also earns Nekoshi, put in use on the Heroes tab), Play, level 1 and its
# solution, the win screen (two keys) and its next button back to the level selection, level 2
# unlocked for a key and started, a run to the right into its first trick, and the lose
# screen's replay. Prints the run's line, the stored progress and the character of every level
# start.
#   walk_through.sh GAME CONTENT_DIR RUN_DIR
set -eu
game=$1 content=$2 runs=$3
rm -rf "$runs" && mkdir -p "$runs"
# Level 1 starts at full black, half a second after its button; its solution's times count
# from there, and the finger leaves Right once the flag is reached.
{
  echo "0.20 click Home:BtnShop"
  echo "1.00 click ShopUI:ContentItem/FreeKey"
  echo "1.80 click ShopUI:Tabs/TabCharacter"
  echo "2.20 click ShopUI:ContentCharacter/Card1/BtnEquip"
  echo "2.60 click ShopUI:BtnBack"
  # From here on every time is three seconds later than on a road without the shop.
  echo "3.20 click Home:BtnPlay"
  echo "3.60 click LevelSelectUI/Pages/Page0/Level1"
  awk '!/^#/ && NF { t = $1 + 4.10; $1 = ""; printf "%.2f%s\n", t, $0; last = t }
       END { printf "%.2f up Right\n", last + 3.0 }' "$content/levels/level_01.replay"
  echo "15.60 click WinUI/Popup/BtnNext"
  # (a screen takes presses again once the fade back is over, a second after full black)
  echo "17.60 click LevelSelectUI/Pages/Page0/Level2/Locked"
  echo "18.20 click LevelSelectUI/AskUnlock/Popup/BtnUnlock"
  echo "18.80 click LevelSelectUI/Pages/Page0/Level2"
  echo "19.80 down Right"
  echo "21.80 up Right"
  echo "23.40 click LoseUI/Popup/BtnReplay"
} > "$runs/walk.replay"
"$game" --headless --replay "$runs/walk.replay" --max-seconds 25 --data-dir "$runs/data"
"$game" --prefs --data-dir "$runs/data"
grep -o '"event":"play_character_[a-z]*"' "$runs/data/analytics.jsonl"
