#!/usr/bin/env bash
# The playlist strip in the program: with three songs in the playlist the
# strip shows in the playlist window (the probe logs its buttons); its thumbs
# up while the first song plays writes that song's folded path to the
# "vel.rates" store, and after a restart the button is still lit for it. Up
# pressed on the keyboard raises the volume by 2; Delete takes a highlighted
# song that is not playing out; a right-click on a song opens the playlist
# menu. A screenshot with the strip and the menu is kept beside the program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

songs="$DATA_HOME/songs"
tone_songs "$songs" 20 first second third

data="$XDG_DATA_HOME/com.velmo.player"
shots="$(dirname "$velmo")/test-shots"
mkdir -p "$data" "$shots"
SONGS="$songs" node -e '
  const dir = process.env.SONGS;
  process.stdout.write(JSON.stringify({
    v: 4, libSource: "dv", volume: 78, size: -1,
    playlist: ["first", "second", "third"].map((n) => ({ p: `${dir}/${n} song.wav`, t: n, a: "Band" })),
    current: 0,
    layout: JSON.parse(process.env.QUIET_LAYOUT),
  }));' >"$data/settings.json"

# The probe presses where the web view places the songs; under a player zoom
# it answers their boxes in unzoomed pixels, so the player is drawn in the
# Normal size. RUN is 1 for the first start and 2 after the restart.
probe() {
  use_probe "$(cat "$(dirname "$0")/probes/wait.js")" "const RUN = $1;" <<'JS'
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const log = probeLog;
  const rows = () => [...document.querySelectorAll('#webamp #playlist-window .playlist-track-titles .track-cell')];
  const strip = () => document.getElementById('vel-plctl');
  const button = (key) => strip()?.querySelector(`[data-k="${key}"]`);
  const mouse = (el, type, extra = {}) => {
    const box = el.getBoundingClientRect();
    el.dispatchEvent(new MouseEvent(type, {
      bubbles: true, cancelable: true, view: window, button: 0,
      clientX: box.left + Math.min(20, box.width / 2), clientY: box.top + box.height / 2, ...extra,
    }));
  };
  const volume = () => Number(document.querySelector('#webamp #volume input')?.value);
  const notice = () => document.getElementById('vel-notice')?.textContent ?? '';
  let playing = false;
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    if (decodeURIComponent(this.src).endsWith('first song.wav')) playing = true;
    return play.call(this);
  };

  addEventListener('load', async () => {
    try {
      // The second start may keep the two songs left after Delete.
      await probeWaitFor(() => rows().length >= 2 && button('tup'), 30000, 'the strip');
      const shown = [...strip().querySelectorAll('[data-k]')].filter((b) => b.offsetWidth > 0).map((b) => b.dataset.k);
      log(`strip: ${shown.join(' ')}`);
      if (RUN === 2) {
        await probeWaitFor(() => button('tup').classList.contains('on'), 10000, 'thumbs up lit');
        log('after the restart thumbs up is on');
        return;
      }
      for (const type of ['mousedown', 'mouseup', 'click', 'dblclick']) mouse(rows()[0], type);
      await probeWaitFor(() => playing, 10000, 'the first song playing');
      // A press outside the playlist: the thumb goes to the playing song.
      mouse(document.body, 'mousedown');
      mouse(button('tup'), 'mousedown');
      mouse(button('tup'), 'mouseup');
      log(`thumb: ${notice()}`);
      log(`rates ${localStorage.getItem('vel.rates')}`);
      await probeWaitFor(() => button('tup').classList.contains('on'), 5000, 'thumbs up lit');

      mouse(document.body, 'mousedown');
      const before = volume();
      log(`volume ${before}, press Up`);
      await probeWaitFor(() => volume() !== before, 20000, 'a volume change');
      log(`volume now ${volume()}`);

      mouse(rows()[2], 'mousedown');
      mouse(rows()[2], 'mouseup');
      log('third highlighted, press Delete');
      await probeWaitFor(() => rows().length === 2, 20000, 'two songs');
      log(`removed: ${notice()}`);

      mouse(rows()[1], 'contextmenu', { button: 2 });
      const menu = await probeWaitFor(() => document.querySelector('.vel-plmenu'), 5000, 'the playlist menu');
      log(`menu open: ${[...menu.querySelectorAll('.item')].slice(0, 2).map((i) => i.textContent).join(', ')}`);
    } catch (e) {
      log(`failed: ${e.message}`);
    }
  });
})();
JS
}

# WebKit keeps local storage in SQLite files under the data folder.
rates_on_disk() {
  local f
  while IFS= read -r f; do
    if [[ -n "$(sqlite3 -readonly "$f" "select 1 from ItemTable where key = 'vel.rates'" 2>/dev/null)" ]]; then return 0; fi
  done < <(find "$data/webdata" -name '*.sqlite3' -o -name '*.localstorage' 2>/dev/null)
  return 1
}

key_to_player() {
  local main; main="$(xdotool search --onlyvisible --name '^VELMO Media Player$' | head -1)"
  activate_window "$main" || fail "the player did not take the focus"
  xdotool key "$1"
}

probe 1
start_velmo "$velmo"
wait_for_log '\[probe\] strip: endless tup tmid tdn .*eject nono' 40
wait_for_log '\[probe\] thumb: Thumbs up: Band - first - comes up more often' 20
folded="$(printf '%s' "$songs/first song.wav" | tr '/' '\\' | tr '[:upper:]' '[:lower:]')"
log="$(log_file)"
if ! grep -F "[probe] rates {\"s\":{\"${folded//\\/\\\\}\":1},\"a\":{}}" "$log" >/dev/null; then
  echo "FAIL: the rating is not kept under the folded path $folded"; show_output; exit 1
fi

wait_for_log '\[probe\] volume 78, press Up' 10
key_to_player Up
wait_for_log '\[probe\] volume now 80' 10

wait_for_log '\[probe\] third highlighted, press Delete' 10
key_to_player Delete
wait_for_log '\[probe\] removed: Removed 1 song from the playlist$' 10

wait_for_log '\[probe\] menu open: Play, Play next' 10
import -silent -window root "$shots/playlist-strip-menu.png"
if grep -q '\[probe\] failed' "$log"; then show_output; exit 1; fi

wait_until rates_on_disk 10 "the ratings never reached the disk"
kill_velmo

probe 2
start_velmo "$velmo"
wait_for_log '\[probe\] after the restart thumbs up is on' 40
if grep -q '\[probe\] failed' "$(log_file)"; then show_output; exit 1; fi
echo "screenshot: $shots/playlist-strip-menu.png"; echo "PASS"
