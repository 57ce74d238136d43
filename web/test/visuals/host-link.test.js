import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { make_host_link } from '../../src/visuals/host-link.js';

// A broadcast channel stand-in: records what the page posts; `arrive` hands
// the page a message as the hidden page would.
function fake_channel_class() {
  const made = [];
  class FakeChannel {
    posted = [];
    closed = false;
    onmessage = null;
    constructor(name) {
      this.name = name;
      made.push(this);
    }
    postMessage(m) {
      this.posted.push(structuredClone(m));
    }
    close() {
      this.closed = true;
    }
    arrive(data) {
      this.onmessage({ data });
    }
  }
  return { FakeChannel, made };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 20));
const until = async (holds) => {
  while (!holds()) await settle();
};

describe('the link to the hidden visuals page', () => {
  it('starts a host on its own channel, asks it for pixels, and ends it with the link', async () => {
    const { FakeChannel, made } = fake_channel_class();
    const asked = [];
    const link = make_host_link({ ask_host: async (...a) => asked.push(a), Channel: FakeChannel });
    const other = make_host_link({ ask_host: async () => {}, Channel: FakeChannel });
    const [channel] = made;
    assert.notEqual(channel.name, made[1].name, 'each link has a channel of its own');
    assert.match(channel.name, /^[A-Za-z0-9-]{1,64}$/, 'a name the program takes');
    assert.deepEqual(asked, [[channel.name, true]]);
    link.postMessage({ type: 'create', width: 4, height: 2 });
    link.postMessage({ type: 'load', id: 1 });
    assert.deepEqual(channel.posted, [{ type: 'create', width: 4, height: 2, pixels: true }, { type: 'load', id: 1 }]);
    link.terminate();
    link.terminate();
    assert.ok(channel.closed);
    assert.deepEqual(asked, [[channel.name, true], [channel.name, false]], 'the host is ended once');
    link.postMessage({ type: 'frame' });
    assert.equal(channel.posted.length, 2, 'nothing goes out after the end');
    other.terminate();
  });

  it('hands messages on in the order they came, each frame\'s pixels as a picture', async () => {
    const { FakeChannel, made } = fake_channel_class();
    // The first picture takes longer to make than the message after it.
    const delays = [15, 0];
    const link = make_host_link({
      ask_host: async () => {},
      Channel: FakeChannel,
      to_picture: ({ width }) => new Promise((resolve) => setTimeout(() => resolve({ width }), delays.shift())),
    });
    const got = [];
    link.onmessage = ({ data }) => got.push(data);
    const [channel] = made;
    channel.arrive({ type: 'frame', id: 1, width: 4, height: 1, pixels: new Uint8Array(16) });
    channel.arrive({ type: 'loaded', id: 2 });
    channel.arrive({ type: 'frame', id: 2, width: 8, height: 1, pixels: new Uint8Array(32) });
    await until(() => got.length === 3);
    assert.deepEqual(got.map((m) => [m.type, m.id]), [['frame', 1], ['loaded', 2], ['frame', 2]]);
    assert.deepEqual(got[0].picture, { width: 4 });
    assert.equal(got[0].pixels, null, 'the pixels are not kept');
    link.terminate();
  });

  it('tells nothing after its end, and closes a picture made after it', async () => {
    const { FakeChannel, made } = fake_channel_class();
    let closed = 0;
    const link = make_host_link({
      ask_host: async () => {},
      Channel: FakeChannel,
      to_picture: async () => ({ close: () => closed++ }),
    });
    const got = [];
    link.onmessage = ({ data }) => got.push(data);
    made[0].arrive({ type: 'frame', id: 1, width: 1, height: 1, pixels: new Uint8Array(4) });
    link.terminate();
    await until(() => closed > 0);
    assert.deepEqual(got, []);
    assert.equal(closed, 1);
  });

  it('tells a host that cannot start as an error', async () => {
    const { FakeChannel } = fake_channel_class();
    const link = make_host_link({ ask_host: async () => { throw new Error('no'); }, Channel: FakeChannel });
    const errors = [];
    link.onerror = (e) => errors.push(e.message);
    await until(() => errors.length > 0);
    assert.deepEqual(errors, ['no']);
  });
});
