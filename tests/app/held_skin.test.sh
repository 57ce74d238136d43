#!/usr/bin/env bash
# A stored skin whose start holds the page for good once it has shown (a
# stand-in: the probe stops the page's script as soon as the player has
# written the skin's style) is given up after two such starts: the third
# start shows the base skin with a notice naming it, and forgets the choice.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

make_skins_folder
cp "$(dirname "$0")/../../web/skins/ember.wsz" "$skins/Hold.wsz"
SKIN="$skins/Hold.wsz" node -e 'process.stdout.write(JSON.stringify({
  v: 4, libOpen: false, skin: process.env.SKIN, layout: JSON.parse(process.env.QUIET_LAYOUT),
}))' >"$data/settings.json"

use_probe "$(cat "$(dirname "$0")/probes/start-notice.js")" <<'JS'
probeLogStartNotice();
(() => {
  if (!probeOnMainPage) return;
  // A start that loads Hold.wsz is held for good once its style is written.
  let holding = false;
  const fetch_now = window.fetch;
  window.fetch = (url, ...rest) => {
    if (String(url).includes('Hold.wsz')) holding = true;
    return fetch_now.call(window, url, ...rest);
  };
  new MutationObserver((_, observer) => {
    if (!holding || !document.getElementById('webamp-skin')) return;
    observer.disconnect();
    probeLog('holding').finally(() => {
      for (;;);
    });
  }).observe(document, { childList: true, subtree: true });
})();
JS

for start in first second; do
  rm -f "$(log_file)"
  start_velmo "$velmo"
  wait_for_log '\[probe\] holding' 60
  grep -q '"skin":".*Hold.wsz"' "$data/settings.json" || fail "the skin was forgotten after the $start start: $(cat "$data/settings.json")"
  kill_velmo
done
rm -f "$(log_file)"
start_velmo "$velmo"
wait_for_log 'main window shown' 60
notice="$(regex_quote "The skin Hold did not show at two starts in a row, so VELMO went back to its own skin.")"
wait_for_log "\[probe\] colour rgb\(0, 224, 0\) \| $notice" 30
log_has '\[probe\] holding' && fail "the third start loaded the held skin"
wait_until 'grep -q "\"skin\":\"\"" "$data/settings.json"' 15 "the held skin is still stored: $(cat "$data/settings.json")"
kill_velmo
echo "PASS"
