#!/usr/bin/env bash
# Takes docs/screenshots/options-background-sounds.png, options-background-sounds-testing.png
# (a sound playing) and options-fun-sounds.png: the options sheet's two sound pages on a program
# folder with the starter sounds and a group of fun sounds, on an X server of its own beside the
# private servers.
#   scripts/sound-pages-screenshots.sh     (after building starter_content and sound_pages_screenshot)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
if [ "${1:-}" != "--inside" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash -c "GUI_DISPLAY=\$DISPLAY scripts/with-test-servers.sh $repo/scripts/sound-pages-screenshots.sh --inside"
fi
export DISPLAY=$GUI_DISPLAY
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp -r build/stage/backsounds build/stage/emoticsounds "$home/"
mkdir -p "$home/emoticsounds/Animals/Birds"
cp "$home/emoticsounds/Applause.wav" "$home/emoticsounds/Animals/Dog.wav"
cp "$home/emoticsounds/Drum roll.wav" "$home/emoticsounds/Animals/Cat.wav"
cp resources/starter/voiceeffects.ini "$home/"
{
  cat resources/starter/config.ini
  printf '\n[sys]\nwizard=1\n[soundcards]\ninput=Test Microphone\nmonitor=Test Speaker\n'
  printf '[sound_2]\nfile=Rain.wav\ndescr=Soft rain\nvolume=60\n'
} > "$home/config.ini"
export VOCILEX_HOME=$home
build/gui/options/sound_pages/sound_pages_screenshot "$repo/docs/screenshots"
