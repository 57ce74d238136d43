#!/usr/bin/env bash
# The main window shows the skinned player with the playlist saved in
# settings.json; the first song plays through the audio engine (its analyser
# sees the signal), crossfades into the second with the saved crossfade
# length, its loudness gain is measured and kept by song, and the changed
# player state is saved back within seconds.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
in_desktop "$@"
velmo="$1"
fresh_data_home

songs="$DATA_HOME/songs"
mkdir -p "$songs"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=440:duration=7" -ac 2 "$songs/first song.wav"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "sine=frequency=880:duration=7" -ac 2 "$songs/second song.wav"

data="$DATA_HOME/com.velmo.player"
mkdir -p "$data"
SONGS="$songs" node -e '
  const dir = process.env.SONGS;
  process.stdout.write(JSON.stringify({
    v: 4, libSource: "dv", xfade: 2,
    playlist: [{ p: `${dir}/first song.wav`, t: "First" }, { p: `${dir}/second song.wav`, t: "Second" }],
    current: 0,
    layout: JSON.parse(process.env.QUIET_LAYOUT),
  }));' >"$data/settings.json"

# Watches the engine from outside: the analysers the page creates, and every
# media element that starts playing.
use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  const log = probeLog;
  const analysers = [];
  const create = AudioContext.prototype.createAnalyser;
  AudioContext.prototype.createAnalyser = function () {
    const a = create.call(this);
    analysers.push(a);
    return a;
  };
  const playing = [];
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    const name = decodeURIComponent(this.src.slice(this.src.lastIndexOf('%2F') + 3));
    const other = playing.find((p) => p.el !== this && !p.el.paused && !p.el.ended);
    if (other) {
      const left = other.el.duration - other.el.currentTime;
      log(`${name} started while ${other.name} plays, ${left.toFixed(1)} s left`);
    } else {
      log(`${name} started`);
    }
    playing.push({ el: this, name });
    return play.call(this);
  };
  addEventListener('load', async () => {
    try {
      await probeWaitFor(() => probeRows().length > 0, 20000, 'playlist rows');
      const rows = probeRows().length;
      const box = document.querySelector('#webamp #main-window').getBoundingClientRect();
      log(`player shown ${Math.round(box.width)}x${Math.round(box.height)} with ${rows} songs`);
      document.querySelector('#webamp #main-window #play').click();
      const data = new Float32Array(2048);
      await probeWaitFor(() => analysers.some((a) => {
        a.getFloatTimeDomainData(data);
        return Math.max(...data.map(Math.abs)) > 0.05;
      }), 10000, 'signal');
      log('analyser sees signal');
      await probeWaitFor(() => (localStorage.getItem('vel.levels') ?? '').includes('first song'), 10000, 'levels');
      log(`levels ${localStorage.getItem('vel.levels')}`);
    } catch (e) {
      log(`failed: ${e.message}`);
    }
  });
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe\] player shown [1-9][0-9]*x[1-9][0-9]* with 2 songs' 30
wait_for_log '\[probe\] first song\.wav started' 10
wait_for_log '\[probe\] analyser sees signal' 10
# A 7 s song with a 2 s crossfade hands over 2 s before its end.
wait_for_log '\[probe\] second song\.wav started while first song\.wav plays, (1\.[5-9]|2\.0) s left' 15
# A tone of peak 0.088 (rms 0.0625) is levelled to 0.12 / 0.0625 = 1.92.
wait_for_log '\[probe\] levels \{"[^"]*/songs/first song\.wav":1\.9[0-9]*' 10
# Playing changed the player's state: it is folded into settings.json.
holds_within 'grep -q "\"volume\"" "$data/settings.json" && grep -q "\"current\":1" "$data/settings.json"' 5 ||
  { echo "FAIL: settings.json was not saved"; cat "$data/settings.json"; show_output; exit 1; }
if grep -q '\[probe\] failed' "$(log_file)"; then show_output; exit 1; fi
cat "$(log_file)"; echo "PASS"
