// A pack script's preset map, wherever its module wrapping put it.

const is_object = (v) => v !== null && typeof v === 'object';

export function preset_map(module) {
  const candidates = [module?.default?.default, module?.default, module];
  return candidates.find((c) => {
    if (!is_object(c)) return false;
    const keys = Object.keys(c);
    return keys.length > 5 && is_object(c[keys[0]]);
  }) ?? null;
}
