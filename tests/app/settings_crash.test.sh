#!/usr/bin/env bash
# A web process that dies while the page sends a large settings save in
# pieces costs nothing: the page loaded again saves whole texts that the
# dead page's pieces do not spoil, and the next start finds the 5,000 songs
# and the skin.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"
start_window_manager

# 5,000 songs with long names: the settings text is well over one piece.
songs="$DATA_HOME/songs in a folder with a long name to make each saved entry of the playlist long"
mkdir -p "$songs"
(cd "$songs" && seq -f "%04g a song with a long title to fill the saved playlist.mp3" 1 5000 | xargs -d '\n' touch)
data="$XDG_DATA_HOME/com.velmo.player"
mkdir -p "$data"
SONGS="$songs" node -e '
  const playlist = [];
  for (let i = 1; i <= 5000; i++) {
    const n = String(i).padStart(4, "0");
    playlist.push({ p: `${process.env.SONGS}/${n} a song with a long title to fill the saved playlist.mp3`, t: `Song ${n}` });
  }
  process.stdout.write(JSON.stringify({
    v: 4, libSource: "dv", skin: "vel:ember", layout: JSON.parse(process.env.QUIET_LAYOUT), playlist, current: 0,
  }));' >"$data/settings.json"

# The saved songs and skin, or why the file cannot be read.
saved() {
  node -e '
    try {
      const s = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
      console.log(`${s.playlist?.length ?? 0} songs, skin ${s.skin || "base"}`);
    } catch (e) {
      console.log(`unreadable: ${e.message.slice(0, 120)}`);
    }' "$data/settings.json"
}

# On the first load of the main page, the first piece of a settings save
# reaches the program and the page then waits for good, until the test
# ends its web process; the pages loaded after it send as they will and log
# each settings command with its answer. Once the player shows, each page
# logs the skin's lamp colour.
use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (!probeOnMainPage) return;
  const first = localStorage.getItem('probe.crashed') === null;
  const proto = Object.getPrototypeOf(window.webkit.messageHandlers.vel);
  const post = proto.postMessage;
  proto.postMessage = function (message) {
    const cmd = Array.isArray(message) ? message[0] : '';
    if (!/^(save_settings|settings_text_add|settings_text_keep)$/.test(cmd)) return post.call(this, message);
    const answer = post.call(this, message);
    if (!first) {
      return answer.then((reply) => {
        probeLog(`again ${cmd} ${String(reply).slice(0, 100)}`);
        return reply;
      });
    }
    if (cmd !== 'settings_text_add') return answer;
    localStorage.setItem('probe.crashed', '1');
    return answer.then(() => {
      probeLog('first piece taken');
      return new Promise(() => {});
    });
  };
  addEventListener('load', async () => {
    const lamp = () => document.documentElement.style.getPropertyValue('--ac-00ff3c');
    await probeWaitFor(() => document.querySelector('#webamp #main-window') && lamp(), 60000, 'the skin');
    probeLog(`lamp ${lamp()}`);
  });
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe\] first piece taken' 60
pkill -KILL -P "$VELMO_PID" -f WebKitWebProcess || fail "the program has no web process"
wait_for_log "main page: its web process crashed; loading the page again" 10
# The page loaded again saves at start, in pieces, and keeps stretches of
# its own save from then on: every save is written as it was sent.
wait_for_log '\[probe\] again settings_text_keep \{"ok":' 60
wait_until '(( $(grep -cF "[probe] again save_settings {\"ok\":" "$(log_file)") >= 2 ))' 30
! log_has '\[probe\] again [a-z_]+ \{"err"' || fail "a save of the page loaded again was refused"
[[ "$(saved)" == "5000 songs, skin vel:ember" ]] || fail "the saved settings after the crash: $(saved)"
close_main_window
wait_for_exit 30
[[ "$(saved)" == "5000 songs, skin vel:ember" ]] || fail "the settings saved at quitting: $(saved)"

# The next start shows the skin and saves the songs it restored.
mv "$(log_file)" "$DATA_HOME/first-run-log.txt"
start_velmo "$velmo"
wait_for_log '\[probe\] lamp #ff6e00' 90
wait_for_log '\[probe\] again save_settings \{"ok":' 60
close_main_window
wait_for_exit 30
[[ "$(saved)" == "5000 songs, skin vel:ember" ]] || fail "the settings saved by the next start: $(saved)"
echo PASS
