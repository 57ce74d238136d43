// Puts the page's own controls over the player once it is on screen: the
// playlist strip, the keys, the playlist's mouse handling and menu, the
// wheel over the main window and the equalizer, the shuffle button and the
// click-area probe. The page-wide handlers sit on the window's capture
// phase, so they run before the player's own and can stop them.

import './playlist-controls.css';
import { toggle_hit_probe } from '../player/hit-probe.js';
import { toggle_library } from '../library/library-panel.js';
import { make_key_handler, search_library } from '../player/player-keys.js';
import { shuffle_rest } from './playlist-editing.js';
import { playlist_focus } from './playlist-focus.js';
import { install_playlist_mouse } from './playlist-mouse.js';
import { attach_strip, nono_button } from './strip.js';
import { make_wheel, wheel_value } from '../player/wheel.js';

function library_hidden() {
  const panel = document.getElementById('lib');
  return !panel || panel.getClientRects().length === 0;
}

// The wheel's target: a band of the equalizer, or on the main window the
// balance, the position bar or the window itself; null elsewhere.
function wheel_target(target) {
  if (!(target instanceof Element)) return null;
  const band = target.closest('#webamp #equalizer-window .band');
  if (band) return { el: band, kind: 'band', key: band.id === 'preamp' ? 'preamp' : Number(band.id.replace('band-', '')) };
  const main = target.closest('#webamp #main-window');
  if (!main) return null;
  const balance = target.closest('#balance');
  if (balance) return { el: balance, kind: 'balance' };
  const position = target.closest('#position');
  if (position) return { el: position, kind: 'position' };
  return { el: main, kind: 'volume' };
}

function install_wheel(webamp) {
  const add = make_wheel();
  addEventListener('wheel', (e) => {
    if (e.target instanceof Element && e.target.closest('#webamp #playlist-window')) {
      playlist_focus.last_activity = Date.now();
      return;
    }
    const on = wheel_target(e.target);
    if (!on) return;
    e.preventDefault();
    e.stopPropagation();
    const steps = add(on.el, e.deltaY, e.deltaMode);
    if (!steps) return;
    const state = webamp.store.getState();
    const dispatch = (action) => webamp.store.dispatch(action);
    if (on.kind === 'band') {
      dispatch({ type: 'SET_BAND_VALUE', band: on.key, value: wheel_value('band', steps, { value: state.equalizer.sliders[on.key] }) });
    } else if (on.kind === 'balance') {
      dispatch({ type: 'SET_BALANCE', balance: wheel_value('balance', steps, { value: state.media.balance }) });
    } else if (on.kind === 'position') {
      const duration = state.tracks[state.playlist.currentTrack]?.duration;
      const t = wheel_value('position', steps, { value: state.media.timeElapsed, duration });
      if (t !== null) webamp.seekToTime(t);
    } else {
      webamp.setVolume(wheel_value('volume', steps, { value: state.media.volume }));
    }
  }, { capture: true, passive: false });
}

// A click on the player's shuffle button shuffles the songs to come; the
// player does not see it.
function take_over_shuffle_button(webamp) {
  addEventListener('click', (e) => {
    if (!(e.target instanceof Element) || !e.target.closest('#webamp #main-window #shuffle')) return;
    e.preventDefault();
    e.stopPropagation();
    shuffle_rest(webamp);
  }, true);
}

// Shows a song in the library, opening the panel first outside mini mode.
export function find_in_library(page, path) {
  if (library_hidden() && !document.body.classList.contains('mini')) toggle_library();
  page.library?.find?.(path);
}

export function install_playlist_controls(page) {
  const { webamp } = page;
  attach_strip(page);
  const ctx = {
    webamp,
    library: () => page.library,
    nono: nono_button,
    toggle_probe: toggle_hit_probe,
    search_library: () => search_library(
      () => { if (library_hidden()) toggle_library(); },
      () => page.library?.search_field?.() ?? null,
    ),
    find_in_library: (path) => find_in_library(page, path),
  };
  addEventListener('keydown', make_key_handler(ctx), true);
  install_playlist_mouse(ctx);
  install_wheel(webamp);
  take_over_shuffle_button(webamp);
}
