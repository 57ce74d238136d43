#!/usr/bin/env bash
# A page of the running program calls commands through the bridge: it gets an
# answer, the exact rejection sentences (as plain strings, not Error objects),
# a lone surrogate or a text that is not JSON refuses the call instead of
# running what is left of it, and an event another page emits reaches every
# page.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
begin_program_test "$@"

use_probe "$(cat "$(dirname "$0")/probes/wait.js")" <<'JS'
(() => {
  const page = location.pathname === '/splash.html' ? 'splash' : location.pathname === '/' || location.pathname === '/index.html' ? 'main' : '';
  if (!page) return;
  const vel = window.__vel;
  const log = probeLogAs(page);
  const outcome = (p) => p.then((v) => `ok ${JSON.stringify(v)}`, (e) => `err(${typeof e}) ${e}`);
  const run = async () => {
    if (page === 'main') {
      await vel.listen('probe-ping', (payload) => {
        log(`event ${JSON.stringify(payload)}`);
        vel.emit('probe-pong', {});
      });
      await log(`listening`);
      await log(`answer ${await outcome(vel.invoke('diag_log', { text: 'hello' }))}`);
      await log(`unknown ${await outcome(vel.invoke('no_such_command', {}))}`);
      await log(`badargs ${await outcome(vel.invoke('set_mini', { on: true, width: 'x', height: 1 }))}`);
      await log(`acl ${await outcome(vel.invoke('plugin:window|set_size', {}))}`);
      await log(`version ${await outcome(vel.invoke('plugin:app|version', {}))}`);
      // A lone surrogate must not cut a name or an argument text short: the cut
      // name would be diag_log, the cut text valid JSON.
      await log(`cutname ${await outcome(vel.invoke('diag_log\ud800XYZ', { text: '[probe:main] ran a cut name' }))}`);
      const raw = window.webkit.messageHandlers.vel;
      const rawCall = (text) => outcome(raw.postMessage(['diag_log', text, false]).then((r) => {
        const envelope = JSON.parse(r);
        if ('err' in envelope) throw envelope.err;
        return envelope.ok;
      }));
      await log(`cutargs ${await rawCall('{"text":"[probe:main] ran a cut text"}\ud800}')}`);
      await log(`escaped ${await outcome(vel.invoke('diag_log', { text: 'a\udc00b' }))}`);
      await log(`notjson ${await rawCall('{"text":')}`);
      // Pages never leave our scheme and open no windows (a refused loopback port: nothing leaves the machine).
      const opened = window.open('http://127.0.0.1:9/', '_blank');
      location.href = 'http://127.0.0.1:9/';
      setTimeout(() => log(`still ${location.protocol}//${location.host} opened=${opened === null ? 'none' : 'window'}`), 1000);
    } else {
      // Emits from the splash page until the main page, once it listens, answers.
      let answered = false;
      await vel.listen('probe-pong', () => { answered = true; });
      let n = 0;
      await probeWaitFor(async () => {
        await vel.emit('probe-ping', { from: 'splash', n: n++ });
        return answered;
      }, 20000, 'an answer from the main page');
    }
  };
  document.readyState === 'loading' ? addEventListener('DOMContentLoaded', run) : run();
})();
JS

start_velmo "$velmo"
wait_for_log '\[probe:main\] answer ok null' 20
wait_for_log '\[probe:main\] unknown err\(string\) Command no_such_command not found' 5
wait_for_log '\[probe:main\] badargs err\(string\) invalid args `width` for command `set_mini`: invalid type: string "x", expected f64' 5
wait_for_log '\[probe:main\] acl err\(string\) Command plugin:window\|set_size not allowed by ACL' 5
wait_for_log "\\[probe:main\\] version ok \"$(regex_quote "$(build_version)")\"" 5
wait_for_log '\[probe:main\] cutname err\(string\) command name holds an unpaired surrogate$' 5
wait_for_log '\[probe:main\] cutargs err\(string\) invalid args for command `diag_log`: the argument text holds an unpaired surrogate$' 5
wait_for_log '\[probe:main\] escaped err\(string\) invalid args for command `diag_log`: the argument text is not valid JSON \(unpaired surrogate escape at byte 16\)$' 5
wait_for_log '\[probe:main\] notjson err\(string\) invalid args for command `diag_log`: the argument text is not valid JSON \(unexpected end of input at byte 9\)$' 5
if grep -q 'ran a cut' "$(log_file)"; then echo "FAIL: a cut call ran"; show_output; exit 1; fi
wait_for_log '\[probe:main\] still vel://localhost opened=none' 10
wait_for_log '\[probe:main\] event \{"from":"splash","n":[0-9]+\}' 10
echo "PASS"
