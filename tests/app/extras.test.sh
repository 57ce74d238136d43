#!/usr/bin/env bash
# The player's extras in the running program, run as a copy in an install
# folder: the playing song's cover.jpg shows in the cover well (probe and
# screenshot); the eject menu opens below the zoomed eject button; ABOUT
# names the program and its version, and LICENCES shows the build's notices,
# naming the player library and SQLite at the versions this build used;
# CHECK FOR UPDATES, with a loopback update server offering a newer version,
# shows UPDATE READY with its notes as text; SEND AN IDEA reaches a loopback
# idea endpoint with the message.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

install="$DATA_HOME/install"
mkdir -p "$install"
cp "$velmo" "$install/velmo"
touch "$install/velmo.install"
printf 'package' >"$DATA_HOME/package"
printf 'signature' >"$DATA_HOME/package.minisig"

album="$DATA_HOME/music/album"
tone_songs "$album" 30 one
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "color=c=#FF6E00:s=300x300" -frames:v 1 "$album/cover.jpg"
song="$album/one song.wav"

received="$DATA_HOME/idea.txt"
start_fake idea.mjs "$received"
idea_pid=$FAKE_PID
export VELMO_TEST_IDEA_ENDPOINT="http://127.0.0.1:$(head -1 "$DATA_HOME/fake.txt")/api/idea.php"
start_fake update.mjs "$(newer_version)" "<b>x</b>" "$DATA_HOME/package" "$DATA_HOME/package.minisig" "$DATA_HOME/gate"
trap 'kill "$FAKE_PID" "$idea_pid" 2>/dev/null || true; kill_velmo; rm -rf "$DATA_HOME"' EXIT
export VELMO_TEST_UPDATE_ENDPOINT="http://127.0.0.1:$(head -1 "$DATA_HOME/fake.txt")/updates/velmo.json"

data="$XDG_DATA_HOME/com.velmo.player"
mkdir -p "$data"
# The DJ library as the source: no folder dialog opens over the boxes.
SONG="$song" node -e '
  process.stdout.write(JSON.stringify({
    v: 4, libSource: "dv", libOpen: false, size: 0, layout: JSON.parse(process.env.QUIET_LAYOUT),
    playlist: [{ p: process.env.SONG, t: "One" }], current: 0,
  }));' >"$data/settings.json"

use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  if (location.pathname !== '/' && location.pathname !== '/index.html') return;
  window.__vel_test_reach_page = true;
  const log = probeLog;
  const menu_item = (text) => [...document.querySelectorAll('#bar .amenu-item')].find((el) => el.textContent.trim() === text);
  const flat = (el) => el.innerText.replace(/\s+/g, ' ').trim();
  addEventListener('load', async () => {
    try {
      await window.__vel_test_page;
      const img = await probeWaitFor(() => {
        const el = document.querySelector('#vel-art.on img');
        return el && !el.hidden && el.complete && el.naturalWidth > 0 ? el : null;
      }, 30000, 'the cover in the well');
      await log(`cover ${decodeURIComponent(img.src).split('/').pop()} ${img.naturalWidth}x${img.naturalHeight}`);

      // The eject menu under the zoomed player: its top left corner 2 px
      // below the button's lower left corner, where the page shows it.
      document.querySelector('#webamp #main-window #eject').click();
      const eject = await probeWaitFor(() => document.querySelector('.vel-eject'), 10000, 'the eject menu');
      const at = eject.getBoundingClientRect();
      const above = document.elementFromPoint(at.left + 1, at.top - 3);
      const beside = document.elementFromPoint(at.left - 2, at.top - 3);
      await log(`eject menu: under the button ${!!above?.closest('#eject')}, at its left edge ${!beside?.closest('#eject')}`);
      document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));

      menu_item('ABOUT').click();
      const about = await probeWaitFor(() => document.querySelector('.vel-about .te-msg'), 10000, 'the About box');
      await log(`about: ${flat(about)}`);
      [...document.querySelectorAll('.vel-about button')].find((b) => b.textContent === 'LICENCES').click();
      const licences = await probeWaitFor(() => {
        const el = document.querySelector('.vel-lic-text');
        return el && el.textContent !== 'reading...' ? el : null;
      }, 10000, 'the licence text');
      const notices = licences.textContent;
      const section = (name) => notices.split(/\n(?=[A-Z ]+\n-{60}\n)/).find((s) => s.startsWith(`${name}\n`)) ?? '';
      const line = (name, entry) => section(name).split('\n').find((l) => l.startsWith(`  ${entry} `))?.trim().replace(/\s+/g, ' ');
      await log(`licences: ${notices.split('\n')[0]} | js ${line('JAVASCRIPT PACKAGES', 'webamp')} | native ${line('NATIVE LIBRARIES', 'SQLite')}`);
      [...document.querySelectorAll('.vel-about button')].find((b) => b.textContent === 'OK').click();

      menu_item('CHECK FOR UPDATES').click();
      const status = () => document.getElementById('st')?.textContent ?? '';
      const offer = await probeWaitFor(() => document.querySelector('.vel-upd .te-msg') || /update|newest/i.test(status()), 30000, 'the update box');
      if (offer === true) throw new Error(`no update box: ${status()}`);
      await log(`update: ${document.querySelector('.vel-upd .te-title').textContent} | ${flat(offer)} | bold ${offer.querySelectorAll('b').length}`);
      [...document.querySelectorAll('.vel-upd button')].find((b) => b.textContent === 'LATER').click();

      menu_item('SEND AN IDEA').click();
      const text = await probeWaitFor(() => document.querySelector('.idea-text'), 10000, 'the idea form');
      text.value = 'More skins, please';
      document.querySelector('.idea-from').value = 'Ann';
      [...document.querySelectorAll('.idea-box button')].find((b) => b.textContent === 'SEND').click();
      await probeWaitFor(() => /Sent|Couldn't|said no/.test(document.querySelector('.idea-msg')?.textContent ?? ''), 30000, 'the answer');
      await log(`idea: ${document.querySelector('.idea-msg').textContent}`);
    } catch (e) {
      await log(`failed: ${e}`);
    }
  });
})();
JS

start_velmo "$install/velmo"
wait_for_log "VELMO_TEST_IDEA_ENDPOINT: ideas are sent to $VELMO_TEST_IDEA_ENDPOINT" 20
wait_for_log '\[probe\] (cover|failed)' 60
wait_for_log '\[probe\] cover cover\.jpg 300x300$' 1
shot="$(screenshots_folder)/extras-cover.png"
shoot_main_window_until_lit "$shot" '#FF6E00' 8% 15 || fail "the cover's orange is not on screen (see $shot)"
((${LIT%.*} >= 10000)) || fail "only $LIT pixels of the cover are on screen"

wait_for_log '\[probe\] (eject menu|failed)' 30
wait_for_log '\[probe\] eject menu: under the button true, at its left edge true$' 1
wait_for_log '\[probe\] (about|failed)' 30
wait_for_log "$(regex_quote "[probe] about: VELMO v$(build_version) A music player with classic-style skins")" 1
wait_for_log '\[probe\] licences: ' 10
licences="$(grep -o '\[probe\] licences: .*' "$(log_file)")"
sqlite="$(pkg-config --modversion sqlite3)"
[[ "$licences" == "[probe] licences: VELMO - third-party software and credits | js webamp 2.3.1 MIT "*" | native SQLite $sqlite "* ]] ||
  fail "the licence window: $licences"
wait_for_log '\[probe\] (update|failed)' 60
wait_for_log "$(regex_quote "[probe] update: UPDATE READY | VELMO $(newer_version) <b>x</b>")"' Your playlist, library and settings are kept\. .* \| bold 1$' 1
wait_for_log '\[probe\] (idea|failed)' 60
wait_for_log '\[probe\] idea: Sent - thank you!$' 1
expected='text/plain
{"app":"VELMO","ver":"'"$(build_version)"'","os":"other","text":"More skins, please","from":"Ann"}'
[[ "$(cat "$received")" == "$expected" ]] || fail "the idea endpoint received: $(cat "$received")"
grep -q '\[probe\] failed' "$(log_file)" && fail "the probe failed"
echo "PASS"
