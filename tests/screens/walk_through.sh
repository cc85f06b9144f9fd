#!/bin/sh
# The whole road a newcomer takes, as CI plays it with replays that press the screens' buttons
# by their paths: a fresh data directory, the home screen's shop (a free key for a video, which
# also earns Nekoshi, put in use on the Heroes tab), Play, level 1 and its solution, the win
# screen (two keys) and its next button back to the level selection, level 2 unlocked for a key
# and started, a run to the right into its first trick, and the lose screen's replay.
# Then the game is started again: the home settings switch the music off, and the next start
# finds it off; in level 2 the in-game settings resume (by button and by Escape), restart the
# level and leave it for the level selection. Levels 2 to 9 are won, and the tenth win, level
# 10 played from the home screen, brings the rate prompt, whose OK opens the store page.
# Prints each run's line, the stored progress after the first runs and the character of every
# level start of the first run; a press of a control that is not on the screen fails the walk.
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
"$game" --headless --replay "$runs/walk.replay" --max-seconds 25 --data-dir "$runs/data" 2> "$runs/walk.err"
"$game" --prefs --data-dir "$runs/data"
grep -o '"event":"play_character_[a-z]*"' "$runs/data/analytics.jsonl"

# The game again: music off in the home settings.
{
  echo "0.20 click Home:BtnSetting"
  echo "0.90 click SettingUI/Popup/Music/Btn"
  echo "1.20 click SettingUI/Popup/Home/BtnClose"
} > "$runs/music_off.replay"
"$game" --headless --replay "$runs/music_off.replay" --max-seconds 2 --data-dir "$runs/data" 2> "$runs/music_off.err"
# And again: the music is still off; level 2 with its settings, pictured open in the level.
{
  echo "0.20 click Home:BtnSetting"
  echo "0.90 click SettingUI/Popup/Home/BtnDone"
  echo "1.60 click Home:BtnPlay"
  echo "2.00 click LevelSelectUI/Pages/Page0/Level2"
  echo "3.70 click InGameUI/BtnSetting"
  echo "4.40 click SettingUI/Popup/Ingame/BtnResume"
  echo "4.70 tap Escape"
  echo "5.40 tap Escape"
  echo "5.70 click InGameUI/BtnSetting"
  echo "6.40 click SettingUI/Popup/Ingame/BtnRestart"
  echo "8.10 click InGameUI/BtnSetting"
  echo "8.80 click SettingUI/Popup/Ingame/BtnLevel"
  echo "10.50 click LevelSelectUI:BtnBack"
} > "$runs/settings.replay"
"$game" --headless --replay "$runs/settings.replay" --screenshot "$runs/settings_in_level_music_off.png" --at 4.3 \
  --max-seconds 11 --data-dir "$runs/data" 2> "$runs/settings.err"
"$game" --prefs --data-dir "$runs/data"

# Nine distinct wins ...
for n in 2 3 4 5 6 7 8 9; do
  "$game" --headless --level "$n" --replay "$content/levels/level_0$n.replay" --data-dir "$runs/data" 2> "$runs/level_$n.err"
done
# ... and the tenth, from the home screen: level 10 unlocked for a key and won by its solution
# (which starts at full black, half a second after the level's button); the rate prompt opens
# over the win screen, four stars, OK.
{
  echo "0.20 click Home:BtnPlay"
  echo "0.60 click LevelSelectUI/Pages/Page0/Level10/Locked"
  echo "1.20 click LevelSelectUI/AskUnlock/Popup/BtnUnlock"
  echo "1.80 click LevelSelectUI/Pages/Page0/Level10"
  awk '!/^#/ && NF { t = $1 + 2.30; $1 = ""; printf "%.2f%s\n", t, $0; last = t }
       END { printf "%.2f up Right\n", last + 3.0;
             printf "%.2f click RateUI/Popup/Stars/Star4\n", last + 3.4;
             printf "%.2f click RateUI/Popup/BtnOk\n", last + 3.8 }' "$content/levels/level_10.replay"
} > "$runs/rating.replay"
"$game" --headless --replay "$runs/rating.replay" --max-seconds 16 --data-dir "$runs/data" 2> "$runs/rating.err"
if grep -h '\.replay:[0-9]' "$runs"/*.err; then exit 1; fi
