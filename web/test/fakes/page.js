// The little of a page that the messages and the bridge need in node: the
// status line, the notice box, and the back end's script interface answering
// from a table of commands. Timers are node:test's mocked ones, so the
// messages' hiding timers never hold the test process.

import { mock } from 'node:test';

function element(tag) {
  return {
    tagName: tag.toUpperCase(),
    id: '',
    textContent: '',
    title: '',
    className: '',
    classList: { add() {}, remove() {} },
    addEventListener() {},
  };
}

// Installs the stand-ins; `answers` maps command names to functions of their
// arguments (a thrown text is the command's failure). Returns what the page
// showed and which commands it sent.
export function fake_page(answers = {}) {
  mock.timers.enable({ apis: ['setTimeout', 'setInterval'] });
  const by_id = new Map();
  const status = element('div');
  status.id = 'st';
  by_id.set('st', status);
  globalThis.document = {
    getElementById: (id) => by_id.get(id) ?? null,
    createElement: element,
    querySelector: () => null,
    body: { appendChild: (el) => by_id.set(el.id, el) },
  };
  const calls = [];
  globalThis.__vel = {
    invoke: async (cmd, args) => {
      calls.push({ cmd, args });
      const answer = answers[cmd];
      if (!answer) throw `${cmd} is not available yet`;
      return answer(args);
    },
  };
  return {
    calls,
    sent: (cmd) => calls.filter((c) => c.cmd === cmd).map((c) => c.args),
    status: () => status.textContent,
    notice: () => {
      const box = by_id.get('vel-notice');
      return box ? { text: box.textContent, kind: box.className.replace(/^on /, '') } : null;
    },
    // Runs the timers due now (a deferral to the next turn of the event loop).
    next_turn: () => mock.timers.tick(1),
    done() {
      mock.timers.reset();
      delete globalThis.document;
      delete globalThis.__vel;
    },
  };
}
