import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import {
  CODE_RAIN_NOTICE, PRESETS_NOTICE, chose_visuals, presets_drawn_aside, start_on_code_rain,
} from '../../src/visuals/software-visuals.js';

describe('visuals on software drawing', () => {
  it('start on Code Rain there alone, telling why only when that changed them', () => {
    const cases = [
      { software: true, visMode: 'milkdrop', moved: true, after: 'rain' },
      { software: true, visMode: undefined, moved: true, after: 'rain' },
      { software: true, visMode: 'rain', moved: false, after: 'rain' },
      { software: false, visMode: 'milkdrop', moved: false, after: 'milkdrop' },
    ];
    for (const c of cases) {
      const settings = { visMode: c.visMode };
      const set_setting = (key, value) => { settings[key] = value; };
      assert.equal(start_on_code_rain(settings, { set_setting, software: c.software }), c.moved, JSON.stringify(c));
      assert.equal(settings.visMode ?? 'milkdrop', c.after, JSON.stringify(c));
    }
    assert.match(CODE_RAIN_NOTICE, /graphics card.*Code Rain.*VISUALS > VIS/);
  });

  it('keep the presets one choice away, with the notice', () => {
    const told = [];
    const notice = (text) => told.push(text);
    chose_visuals('milkdrop', { notice, software: true });
    chose_visuals('rain', { notice, software: true });
    chose_visuals('milkdrop', { notice, software: false });
    assert.deepEqual(told, [PRESETS_NOTICE]);
  });

  it('stay on Presets, without a notice, where the presets draw in a worker', () => {
    globalThis.__velDrawing = 'software';
    const told = [];
    const settings = { visMode: 'milkdrop' };
    const set_setting = (key, value) => { settings[key] = value; };
    try {
      presets_drawn_aside(true);
      assert.equal(start_on_code_rain(settings, { set_setting }), false);
      chose_visuals('milkdrop', { notice: (text) => told.push(text) });
      assert.deepEqual([settings.visMode, told], ['milkdrop', []]);
      presets_drawn_aside(false);
      assert.equal(start_on_code_rain(settings, { set_setting }), true, 'without the worker: Code Rain');
    } finally {
      delete globalThis.__velDrawing;
      presets_drawn_aside(false);
    }
  });
});
