// The page's view of the back end's script interface, installed by the program
// as a user script before any page script runs (window.__vel). Only bridge.js
// and the page entry points import this module.

function shim() {
  const vel = globalThis.__vel;
  if (!vel) throw new Error('the VELMO back end is not available');
  return vel;
}

// Resolves with the command's answer; rejects with its plain failure sentence.
export function invoke(cmd, args = {}) {
  try {
    return shim().invoke(cmd, args);
  } catch (e) {
    return Promise.reject(String(e && e.message ? e.message : e));
  }
}

// Calls handler(payload) for every event of that name; returns the unlisten function.
export function listen(event, handler) {
  return shim().listen(event, handler);
}

export function emit(event, payload = null) {
  return shim().emit(event, payload);
}

export function app_version() {
  return shim().version;
}

export function app_identifier() {
  return shim().identifier;
}
