// The update check: 15 s after start and every 6 h by itself, and when the
// user asks. Automatic checks stay silent and offer each version once per
// run of the page; an asked-for check always answers.

const MAC_TEXT = 'On the Mac, a new VELMO comes with each new Mac build';

// `check_update()` is the command; `status(text)` the status line;
// `offer({ version, notes })` shows the box; `is_mac` the page's platform.
export function make_update_check({ check_update, status, offer, is_mac = false }) {
  let offered = '';
  return async function check_for_updates(asked = false) {
    if (is_mac) {
      if (asked) status(MAC_TEXT);
      return;
    }
    let info;
    try {
      info = await check_update();
    } catch (e) {
      if (asked) status(`Couldn't check for updates - ${e}`);
      return;
    }
    if (!info) {
      if (asked) status('You have the newest VELMO');
      return;
    }
    if (!asked && info.version === offered) return;
    offered = info.version;
    offer(info);
  };
}
