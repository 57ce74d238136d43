import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  current_analyser, fade_in_curve, fade_out_curve, make_audio_engine, prepare_level, set_auto_level,
} from '../../src/audio/audio-engine.js';
import { make_level_store } from '../../src/audio/levels.js';
import { decoded, level_rig } from '../fakes/level-songs.js';
import { FakeAudio, FakeClock, fake_audio_context_class, memory_storage } from '../fakes/web-audio.js';

const RATE = 8000;

function rig({ xfade = 5, can_advance = true, durations = {}, auto_level = false, level_env = {} } = {}) {
  const clock = new FakeClock();
  const live = { seconds: xfade, can_advance };
  const levels = make_level_store({
    storage: memory_storage(),
    fetch: async () => { throw new Error('offline'); },
    decode: async () => { throw new Error('no decoder'); },
    probe_duration: async () => NaN,
    ...clock.timers_env(),
    ...level_env,
  });
  levels.set_auto(auto_level);
  const Engine = make_audio_engine(live, {
    AudioContext: fake_audio_context_class(clock, RATE),
    create_audio: () => new FakeAudio(clock, durations),
    ...clock.timers_env(),
    levels,
  });
  const engine = new Engine();
  engine.start_audio();
  const events = [];
  for (const name of ['timeupdate', 'fileLoaded', 'playing', 'ended', 'waiting', 'stopWaiting']) {
    engine.on(name, () => events.push([name, clock.now]));
  }
  const ended_at = () => events.filter((e) => e[0] === 'ended').map((e) => e[1]);
  return { clock, live, engine, levels, ended_at };
}

// Answers "ended" as the player does while it is still playing: it loads the
// next song with autoPlay.
function play_through(engine, urls) {
  const queue = [...urls];
  engine.on('ended', () => {
    if (queue.length) engine.loadFromUrl(queue.shift(), true);
  });
}

const deck_of = (engine, url) => engine._decks.all.find((d) => d.url === url);
const near = (actual, expected, tol, what) =>
  assert.ok(Math.abs(actual - expected) <= tol, `${what}: ${actual} is not within ${tol} of ${expected}`);

describe('crossfade', () => {
  it('a song longer than twice the fade plus one second hands over with equal-power curves', async () => {
    const { clock, engine, ended_at } = rig({ durations: { a: 11.5, b: 60 } });
    play_through(engine, ['b']);
    await engine.loadFromUrl('a', true);
    const a = deck_of(engine, 'a');
    clock.advance(6400);
    assert.deepEqual(ended_at(), []);
    clock.advance(200);
    assert.equal(ended_at().length, 1);
    near(ended_at()[0], 6500, 100, 'announced 5 s before the end');

    const b = deck_of(engine, 'b');
    assert.notEqual(a, b, 'the next song starts on the other deck');
    const [, out, out_t0, out_len] = a.gain.gain.curve();
    const [, inn, in_t0, in_len] = b.gain.gain.curve();
    assert.equal(out_t0, in_t0, 'both fades start at the same audio time');
    near(out_len, 5, 0.1, 'fade-out length');
    assert.equal(in_len, 5);
    assert.deepEqual(out, Array.from(fade_out_curve(1)));
    assert.deepEqual(inn, Array.from(fade_in_curve()));
    near(inn[0], 0, 1e-9, 'fade-in start');
    near(out[63], 0, 1e-7, 'fade-out end');
    near(inn[31] ** 2 + out[31] ** 2, 1, 1e-6, 'equal power in the middle');
    assert.equal(b.audio.plays.length, 1);

    clock.advance(5300);
    assert.equal(a.url, '', 'the faded deck is dropped');
    assert.equal(a.audio.src, '');
    assert.equal(engine._decks._old, null);
    assert.equal(ended_at().length, 1, 'the old song ends without a second announcement');
  });

  it('a song of at most twice the fade plus one second ends normally without a fade', async () => {
    const { clock, engine, ended_at } = rig({ durations: { a: 10, b: 60 } });
    play_through(engine, ['b']);
    await engine.loadFromUrl('a', true);
    const a = deck_of(engine, 'a');
    clock.advance(9900);
    assert.deepEqual(ended_at(), []);
    clock.advance(200);
    assert.equal(ended_at().length, 1);
    near(ended_at()[0], 10000, 2, 'natural end');
    const b = deck_of(engine, 'b');
    assert.equal(b, a, 'a plain load reuses the deck');
    assert.equal(b.gain.gain.value, 1);
    assert.equal(b.gain.gain.curve(), undefined);
  });

  it('a seek to 3 s before the end fades out over the 3 s left and fades in over the full length', async () => {
    const { clock, engine } = rig({ durations: { a: 30, b: 60 } });
    play_through(engine, ['b']);
    await engine.loadFromUrl('a', true);
    clock.advance(1000);
    engine.seekToTime(27);
    clock.advance(150);
    const [, , , out_len] = deck_of(engine, 'a').gain.gain.curve();
    const [, , , in_len] = deck_of(engine, 'b').gain.gain.curve();
    near(out_len, 3, 0.11, 'fade-out length');
    assert.equal(in_len, 5);
  });

  it('next pressed during a crossfade drops the fading deck and loads without a fade', async () => {
    const { clock, engine } = rig({ durations: { a: 11.5, b: 60, c: 60 } });
    play_through(engine, ['b']);
    await engine.loadFromUrl('a', true);
    clock.advance(7000);
    const a = deck_of(engine, 'a');
    const b = deck_of(engine, 'b');
    assert.ok(engine._decks._fading);
    await engine.loadFromUrl('c', true);
    assert.equal(a.url, '');
    assert.equal(a.audio.paused, true);
    assert.equal(engine._decks._fading, false);
    assert.equal(deck_of(engine, 'c'), b, 'the current deck is reused');
    assert.equal(b.gain.gain.value, 1);
    assert.equal(b.gain.gain.curve(), undefined);
  });
});

// Song a (10 s) played gapless toward b up to 8950 ms, just past its hand-over.
async function past_gapless_hand_over() {
  const r = rig({ xfade: 0, durations: { a: 10, b: 60 } });
  play_through(r.engine, ['b']);
  await r.engine.loadFromUrl('a', true);
  const a = deck_of(r.engine, 'a');
  r.clock.advance(8950);
  return { ...r, a };
}

describe('gapless hand-over', () => {
  it('announces within the last 1.2 s and starts the next song 15 ms before the old one ends', async () => {
    const { clock, engine, ended_at } = rig({ xfade: 0, durations: { a: 10, b: 60 } });
    play_through(engine, ['b']);
    await engine.loadFromUrl('a', true);
    const a = deck_of(engine, 'a');
    clock.advance(8750);
    assert.deepEqual(ended_at(), []);
    clock.advance(200);
    assert.equal(ended_at().length, 1);
    const left = 10 - ended_at()[0] / 1000;
    assert.ok(left > 0.08 && left <= 1.2, `announced with ${left} s left`);

    const b = deck_of(engine, 'b');
    assert.notEqual(b, a);
    assert.equal(b.audio.plays.length, 0, 'the next deck waits');
    assert.equal(a.audio.paused, false, 'the old deck plays out');
    clock.advance(1200);
    assert.equal(b.audio.plays.length, 1);
    near(b.audio.plays[0].at, 10000 - 15, 1, 'next song start');
    assert.equal(a.url, '', 'the old deck is dropped at its own end');
    assert.equal(ended_at().length, 1);
    assert.equal(b.gain.gain.value, 1);
  });

  // On a starved machine the old song's time ran ahead of its sound: read
  // again when the next song was due, 4.8 s of it were left.
  it('waits for the old song\'s end as its time reads when the next is due', async () => {
    const { clock, engine, a } = await past_gapless_hand_over();
    const b = deck_of(engine, 'b');
    assert.notEqual(b, a, 'handed over');
    a.audio.t = 5.2;
    clock.advance(1100);
    assert.equal(b.audio.plays.length, 0, 'not over the old song\'s last 4.8 s');
    clock.advance(3700);
    assert.equal(b.audio.plays.length, 1);
    near(b.audio.plays[0].at, 8950 + 4800 - 15, 2, 'next song start');
  });

  it('waits a bounded time for an old song whose time stands still', async () => {
    const { clock, engine, a } = await past_gapless_hand_over();
    a.audio.stuck = true;
    a.audio.t = 5;
    clock.advance(3 * 5000 + 1200);
    assert.equal(deck_of(engine, 'b').audio.plays.length, 1, 'started after at most three more waits');
  });

  // Short songs and the last song of the list end normally.
  for (const [what, opts] of [
    ['a song of 3.9 s', { durations: { a: 3.9, b: 60 } }],
    ['the last song', { durations: { a: 10, b: 60 }, can_advance: false }],
  ]) {
    it(`${what} is not handed over early`, async () => {
      const { clock, engine, ended_at } = rig({ xfade: 0, ...opts });
      await engine.loadFromUrl('a', true);
      const end = opts.durations.a * 1000;
      clock.advance(end - 5);
      assert.deepEqual(ended_at(), []);
      clock.advance(10);
      assert.equal(ended_at().length, 1);
      near(ended_at()[0], end, 2, 'natural end');
    });
  }

  it('pause during the wait drops the old tail, and play starts the new song from 0', async () => {
    const { clock, engine } = rig({ xfade: 0, durations: { a: 10, b: 60 } });
    play_through(engine, ['b']);
    await engine.loadFromUrl('a', true);
    clock.advance(9500);
    const a = deck_of(engine, 'a');
    const b = deck_of(engine, 'b');
    engine.pause();
    assert.equal(a.url, '');
    assert.equal(a.audio.paused, true);
    clock.advance(1000);
    assert.equal(b.audio.plays.length, 0, 'the pending start was cancelled');
    await engine.play();
    assert.deepEqual(b.audio.plays.map((p) => p.from), [0]);
  });

  it('a seek back through the seek bar re-arms the early end', async () => {
    const { clock, engine, ended_at } = rig({ xfade: 0, durations: { a: 10 } });
    await engine.loadFromUrl('a', true);
    clock.advance(9000);
    assert.equal(ended_at().length, 1);
    engine.seekToPercentComplete(50);
    clock.advance(3000);
    assert.equal(ended_at().length, 1);
    clock.advance(1000);
    assert.equal(ended_at().length, 2);
  });
});

describe('sound output at rest', () => {
  it('rests the context 3 s after the music stops or pauses, never while a song plays or waits to start', async () => {
    const { clock, engine } = rig({ xfade: 0, durations: { a: 10, b: 60 } });
    const state = () => engine._ctx.state;
    clock.advance(3100);
    assert.equal(state(), 'suspended', 'built while stopped');

    await engine.loadFromUrl('a', true);
    assert.equal(state(), 'running', 'play wakes it');
    clock.advance(2000);
    engine.pause();
    clock.advance(2900);
    assert.equal(state(), 'running', 'a quick resume finds it running');
    await engine.play();
    clock.advance(4000);
    assert.equal(state(), 'running', 'playing');

    // A gapless hand-over: the old song ends while the next one waits for
    // its start, and the context stays awake through it.
    play_through(engine, ['b']);
    clock.advance(4200);
    assert.equal(deck_of(engine, 'b').audio.plays.length, 1);
    clock.advance(5000);
    assert.equal(state(), 'running');

    engine.stop();
    clock.advance(3100);
    assert.equal(state(), 'suspended');
    engine._wake();
    assert.equal(state(), 'suspended', 'a click while stopped leaves it resting');
  });

  it('keeps no timer of its own once paused, stopped or at the end of the list', async () => {
    const { clock, engine, live } = rig({ xfade: 0, durations: { a: 10 } });
    const settled = () => {
      clock.advance(3100);
      return clock.timers.size;
    };
    assert.equal(settled(), 0, 'never played');
    await engine.loadFromUrl('a', true);
    clock.advance(1000);
    assert.ok(clock.timers.size > 0, 'a playing song is watched');
    engine.pause();
    assert.equal(settled(), 0, 'paused');
    await engine.play();
    engine.stop();
    assert.equal(settled(), 0, 'stopped');
    live.can_advance = false;
    await engine.play();
    clock.advance(11000);
    assert.equal(engine._status, 'STOPPED');
    assert.equal(settled(), 0, 'the last song ended');
  });
});

describe('stuck player', () => {
  it('a player whose time stands still over loaded data is restarted, and the song still hands over on time', async () => {
    const { clock, engine } = rig({ xfade: 2, durations: { a: 7, b: 7 } });
    const a_left = [];
    engine.on('ended', () => a_left.push(7 - deck_of(engine, 'a').audio.currentTime));
    play_through(engine, ['b']);
    await engine.loadFromUrl('a', true);
    const a = deck_of(engine, 'a').audio;
    clock.advance(300);
    a.stuck = true;
    clock.advance(1400);
    assert.equal(a.plays.length, 1, 'a short wait is not a stuck player');
    clock.advance(300);
    assert.equal(a.plays.length, 2, 'played again');
    near(a.plays[1].from, 0.3, 0.001, 'from where it stood');
    clock.advance(5000);
    assert.equal(a_left.length, 1);
    near(a_left[0], 2, 0.11, 'handed over 2 s before the end');
  });

  it('a seek the element never finishes is asked for again, each time after twice the wait, until it ends', async () => {
    const { clock, engine } = rig({ durations: { a: 600 } });
    await engine.loadFromUrl('a', true);
    const a = deck_of(engine, 'a').audio;
    clock.advance(500);
    engine.seekToTime(300);
    a.seeking = true;
    const asks = () => a.seeks.slice(1);
    clock.advance(2800);
    assert.deepEqual(asks(), [], 'a seek taking under 3 s is left to run');
    clock.advance(300);
    assert.deepEqual(asks(), [300], 'asked again for the same time');
    clock.advance(5900);
    assert.equal(asks().length, 1, 'the next ask waits 6 s');
    clock.advance(300);
    assert.equal(asks().length, 2);
    a.seeking = false;
    clock.advance(30000);
    assert.equal(asks().length, 2, 'a finished seek is left alone');

    engine.pause();
    a.seeking = true;
    clock.advance(30000);
    assert.equal(asks().length, 2, 'a paused player is left alone');
  });

  for (const [what, hold] of [
    ['waiting for data it does not hold', (engine, a) => { a.loaded = 0.5; a.stuck = true; }],
    ['paused by the user', (engine) => engine.pause()],
  ]) {
    it(`a player ${what} is left alone`, async () => {
      const { clock, engine } = rig({ durations: { a: 60 } });
      await engine.loadFromUrl('a', true);
      const a = deck_of(engine, 'a').audio;
      clock.advance(500);
      hold(engine, a);
      clock.advance(10000);
      assert.equal(a.plays.length, 1);
    });
  }
});

describe('a play that has not started yet', () => {
  const held_rig = () => {
    const r = rig({ durations: { a: 60, b: 60 } });
    for (const deck of r.engine._decks.all) deck.audio.hold_plays = true;
    return r;
  };

  for (const [what, cut_short] of [
    ['paused by the user', ({ engine }) => engine.pause()],
    ['replaced by the next song', ({ engine }) => { engine.loadFromUrl('b', true); }],
    ['restarted as a stuck player', ({ clock }) => clock.advance(2000)],
  ]) {
    it(`${what}: its abort is an expected outcome, not a failure`, async () => {
      const r = held_rig();
      const loading = r.engine.loadFromUrl('a', true);
      cut_short(r);
      await loading;
    });
  }

  it('paused before its late "playing" arrives: the player is not told it plays', async () => {
    const r = held_rig();
    const played = [];
    r.engine.on('playing', () => played.push(r.engine._status));
    const loading = r.engine.loadFromUrl('a', true);
    r.engine.pause();
    deck_of(r.engine, 'a').audio.fire('playing');
    await loading;
    assert.deepEqual(played, []);
    r.engine.play();
    deck_of(r.engine, 'a').audio.start();
    assert.deepEqual(played, ['PLAYING']);
  });

  it('refused for any other reason: the failure reaches the caller', async () => {
    const { engine } = held_rig();
    const loading = engine.loadFromUrl('a', true);
    deck_of(engine, 'a').audio.refuse(new DOMException('not allowed', 'NotAllowedError'));
    await assert.rejects(loading, { name: 'NotAllowedError' });
  });
});

describe('media elements', () => {
  it('a deck plays each song on an element that never held another, and the one set aside is silent and unheard', async () => {
    const { clock, engine } = rig({ xfade: 0, durations: { a: 60, b: 60 } });
    await engine.loadFromUrl('a', true);
    const deck = deck_of(engine, 'a');
    const first = deck.audio;
    const first_source = deck.source;
    assert.equal(clock.elements.length, 2, 'each deck starts with its own element');
    clock.advance(1000);

    await engine.loadFromUrl('b', true);
    assert.equal(deck_of(engine, 'b'), deck, 'a plain change stays on the deck');
    assert.notEqual(deck.audio, first);
    assert.ok(first.paused);
    assert.equal(first.src, '');
    assert.deepEqual([...first_source.outputs], [], 'the old source is cut from the deck');
    assert.deepEqual([...deck.source.outputs], [deck.level]);
    assert.equal(deck.source.element, deck.audio);

    const events = [];
    for (const name of ['timeupdate', 'ended', 'playing']) engine.on(name, () => events.push(name));
    for (const name of ['timeupdate', 'ended', 'playing']) first.fire(name);
    assert.deepEqual(events, [], 'late events of the old element');
    deck.audio.fire('timeupdate');
    assert.deepEqual(events, ['timeupdate']);
  });
});

describe('player contract', () => {
  it('maps volume, balance, preamp and bands; ignores unknown bands; bypasses the equalizer', () => {
    const { engine } = rig();
    engine.setVolume(40);
    engine.setBalance(-100);
    engine.setPreamp(100);
    engine.setEqBand(60, 0);
    engine.setEqBand(61, 100);
    assert.equal(engine._volume.gain.value, 0.4);
    assert.equal(engine._balance.pan.value, -1);
    near(engine._preamp.gain.value, 10 ** (12 / 20), 1e-9, 'preamp +12 dB');
    assert.equal(engine._bands[60].gain.value, -12);
    engine.disableEq();
    assert.deepEqual([...engine._dry.outputs], [engine._balance]);
    engine.enableEq();
    assert.deepEqual([...engine._dry.outputs], [engine._preamp]);
  });

  it('lets the sound skip a flat equalizer, and sends it through once any slider leaves the middle', () => {
    const { engine } = rig();
    const way_in = () => [...engine._dry.outputs];
    assert.deepEqual(way_in(), [engine._balance], 'flat from the start');
    engine.setEqBand(170, 51);
    assert.deepEqual(way_in(), [engine._preamp], 'one band raised');
    engine.setEqBand(170, 50);
    assert.deepEqual(way_in(), [engine._balance], 'back to flat');
    engine.setPreamp(49);
    assert.deepEqual(way_in(), [engine._preamp], 'preamp lowered');
    engine.disableEq();
    assert.deepEqual(way_in(), [engine._balance], 'off');
    engine.setPreamp(50);
    engine.enableEq();
    assert.deepEqual(way_in(), [engine._balance], 'on again but flat');
  });

  it('keeps what the player sets before the graph exists and applies it when the graph is built', async () => {
    const clock = new FakeClock();
    let contexts = 0;
    const FakeContext = fake_audio_context_class(clock, RATE);
    const Engine = make_audio_engine({ seconds: 0, can_advance: false }, {
      AudioContext: class extends FakeContext {
        constructor() {
          super();
          contexts++;
        }
      },
      create_audio: () => new FakeAudio(clock, { a: 60 }),
      ...clock.timers_env(),
      levels: make_level_store({ storage: memory_storage(), ...clock.timers_env() }),
    });
    const engine = new Engine();
    const analyser = engine.getAnalyser();
    analyser.fftSize = 1024;
    assert.equal(analyser.frequencyBinCount, 512);
    assert.deepEqual([...analyser.getByteTimeDomainData(new Uint8Array(2))], [128, 128], 'silence before the graph');
    engine.setVolume(40);
    engine.setBalance(-100);
    engine.setEqBand(60, 0);
    engine.disableEq();
    engine.pause();
    engine.seekToTime(10);
    await engine.loadFromUrl('a', false);
    assert.equal(engine.duration(), 0);
    assert.equal(contexts, 0, 'no audio context before it is needed');

    engine.start_audio();
    engine.start_audio();
    assert.equal(contexts, 1);
    assert.equal(engine._volume.gain.value, 0.4);
    assert.equal(engine._balance.pan.value, -1);
    assert.equal(engine._bands[60].gain.value, -12);
    assert.deepEqual([...engine._dry.outputs], [engine._balance]);
    assert.equal(engine._decks.current.url, 'a', 'the selected song is loaded');
    assert.equal(engine.getAnalyser(), analyser, 'readers keep the analyser they were given');
    assert.equal(analyser.fftSize, 1024, 'the stand-in now is the analyser');
    assert.equal(analyser.kind, 'analyser', 'read from the real analyser');
    assert.equal(current_analyser().fftSize, 2048, 'the visuals read the engine\'s analyser at its own size');
  });

  it('a load without autoPlay selects the song and stops; a media error of the current song moves on', async () => {
    const { engine, ended_at, clock } = rig({ durations: { a: 60, b: 60 } });
    await engine.loadFromUrl('a', true);
    assert.equal(engine._status, 'PLAYING');
    await engine.loadFromUrl('b', false);
    assert.equal(engine._status, 'STOPPED');
    deck_of(engine, 'b').audio.fire('error');
    assert.deepEqual(ended_at(), [clock.now]);
  });
});

describe('automatic level', () => {
  it('the engine applies a cached gain at once, ramps to a new one, and sets 1 when levelling is off', async () => {
    const { env } = level_rig({ new: decoded(Array(10).fill(0.24)) });
    const { engine, levels, clock } = rig({
      auto_level: true,
      durations: { old: 60, new: 60 },
      level_env: { ...env, storage: memory_storage({ 'vel.levels': '{"old":2}' }) },
    });
    await engine.loadFromUrl('old', true);
    const deck = deck_of(engine, 'old');
    assert.equal(deck.level.gain.value, 2);
    assert.deepEqual(deck.level.gain.events, []);

    await engine.loadFromUrl('new', true);
    assert.equal(deck.level.gain.value, 1, 'uncached songs start at 1');
    await new Promise((r) => setImmediate(r));
    const now = clock.now / 1000;
    const [set, ramp] = deck.level.gain.events;
    assert.deepEqual(set, ['set', 1, now]);
    assert.equal(ramp[0], 'ramp');
    near(ramp[1], 0.5, 1e-6, 'new gain');
    assert.equal(ramp[2], now + 1.5);

    set_auto_level(false, levels);
    assert.equal(deck.level.gain.value, 1);
    assert.deepEqual(deck.level.gain.events, []);
    set_auto_level(true, levels);
    near(deck.level.gain.value, 0.5, 1e-6, 'turned on again: the cached gain at once');
    prepare_level('other', levels);
  });
});

describe('NO NO', () => {
  const playing_rig = () => rig({ durations: { a: 60 } });

  it('is refused while not playing and with less than 0.2 s captured', async () => {
    const { engine } = playing_rig();
    engine._ctx.feed(new Float32Array(1000));
    assert.equal(engine.nono(), false, 'not playing');
    await engine.loadFromUrl('a', true);
    assert.equal(engine.nono(), false, '0.125 s captured');
    engine._ctx.feed(new Float32Array(1000));
    assert.equal(engine.nono(), true, '0.25 s captured');
    assert.equal(engine._ctx.sources.at(-1).buffer.length, 2000);
  });

  it('plays the last second heard backwards over the muted song, once at a time', async () => {
    const { engine, clock } = playing_rig();
    await engine.loadFromUrl('a', true);
    // 3 s of a rising ramp fill the ring; the last second is samples 16000..23999.
    const total = 3 * RATE;
    for (let start = 0; start < total; start += 2000) {
      engine._ctx.feed(Float32Array.from({ length: 2000 }, (_, i) => start + i), Float32Array.from({ length: 2000 }, (_, i) => -(start + i)));
    }
    clock.advance(5000);
    assert.equal(engine.nono(), true);
    const src = engine._ctx.sources.at(-1);
    const clip = src.buffer;
    assert.equal(clip.length, RATE);
    assert.equal(clip.getChannelData(0)[0], total - 1, 'newest sample first');
    assert.equal(clip.getChannelData(0)[RATE - 1], total - RATE);
    assert.equal(clip.getChannelData(1)[0], -(total - 1));

    const t = 5.01;
    near(src.started, t, 1e-9, 'clip start');
    const dry = engine._dry.gain.events.map(([kind, v, at]) => [kind, v, Math.round(at * 1000)]);
    assert.deepEqual(dry, [['set', 1, 5010], ['ramp', 0, 5022], ['set', 0, 5998], ['ramp', 1, 6010]]);
    assert.equal(deck_of(engine, 'a').audio.paused, false, 'the song runs on underneath');

    assert.equal(engine.nono(), false, 'refused during the effect');
    assert.equal(engine.nono_on(), true);
    clock.advance(1100);
    assert.equal(engine.nono_on(), false);
    assert.equal(engine.nono(), true, 'allowed again once it ended');
  });
});
