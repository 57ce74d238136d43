// How songs relate by kind of music: every genre text belongs to one family,
// and the library's Genres group shows the families with their genres.

// In table order: when two families match at the same place, the later one
// wins, so a more particular family is listed after a broader one.
const FAMILIES = [
  ['Metal', /\bmetal\w*|grindcore|powerviolence|neue deutsche h[aä]rte/g],
  ['Punk', /punk|\bhardcore\b|\bemo(core)?\b|\boi\b|psychobilly|crack rock steady/g],
  ['Rock', /\brock\b|grunge|\bglam\b|britpop|rockabilly|merseybeat|\balt\b|\balternative\b|new wave|\baor\b/g],
  ['Pop', /\bpop\b|top 40|europop|schlager/g],
  ['Hip Hop', /hip[ -]?hop|\brap\b|gangsta|dirty south|crunk|g-funk|\bbounce\b|horrorcore|miami bass/g],
  ['Electronic', /electro\w*|trance|techno|\bhouse\b|breakbeat|big beat|downtempo|ambient|dubstep|jungle|industrial|\bdance\b|eurodance|\bclub\b|trip hop|\bebm\b|dark ?wave|happy hardcore|italo|\bnoise\b|experimental/g],
  ['Country', /country|bluegrass/g],
  ['R&B / Soul', /r&b|\bsoul\b|\bfunk\b|motown|disco|doo-?wop|close harmony/g],
  ['Jazz / Swing', /jazz|swing|big band|bebop|lounge/g],
  ['Blues', /blues/g],
  ['Reggae / Ska', /reggae\w*|\bska\b|\bdub\b|dancehall|rocksteady|calypso/g],
  ['Latin', /latin|salsa|merengue|cumbia|samba|spanish|guaguanc|kwaito/g],
  ['Classical', /classical|baroque|\bpiano\b|orchestr|opera\b/g],
  ['Folk', /folk|celtic|singer-songwriter|acoustic|chanson/g],
  ['Holiday', /christmas|holiday|seasonal/g],
  ['Christian', /christian|gospel|relig|\blds\b/g],
  ['Easy Listening', /easy listening|new age|instrumental|ballad|oldies|\bvocal\b/g],
  ['Soundtrack', /soundtrack|sound track|musical|film|disney|anime|\btv\b/g],
  ['Comedy', /comedy|humou?r/g],
];

// Genres whose words point at the wrong family, or at none.
const EXCEPTIONS = new Map([
  ['punk rock', 'Punk'], ['alternative punk', 'Punk'], ['alternative & punk', 'Punk'],
  ['classic pop punk', 'Punk'], ['crack rock steady', 'Punk'],
  ['g-funk', 'Hip Hop'], ['hardcore hip hop', 'Hip Hop'],
  ['80\'s', 'Pop'],
  ['dance & house', 'Electronic'], ['happy hardcore', 'Electronic'],
  ['country & folk', 'Country'],
  ['christmas - humour', 'Holiday'],
  ['industrial/heavy metal/hard rock', 'Metal'],
  ['alternative rock/industrial', 'Rock'],
  ['comedy rock', 'Comedy Rock'],
]);

const OTHER = 'Other';
const NO_GENRE = '(no genre)';

export const fold_genre = (genre) => String(genre ?? '').trim().toLowerCase();

// The family of a genre text: the match that starts latest names it, as the
// last word of a genre ("melodic death metal", "pop punk") says most.
export function genre_family(genre) {
  const folded = fold_genre(genre);
  if (!folded) return NO_GENRE;
  const listed = EXCEPTIONS.get(folded);
  if (listed) return listed;
  let best = OTHER;
  let best_start = -1;
  for (const [family, pattern] of FAMILIES) {
    for (const m of folded.matchAll(pattern)) {
      if (m.index >= best_start) {
        best = family;
        best_start = m.index;
      }
    }
  }
  return best;
}

const family_rank = (name) => (name === NO_GENRE ? 2 : name === OTHER ? 1 : 0);
const by_locale = (a, b) => a.localeCompare(b);

// Genre counts ([genre text, songs] pairs) to the Genres group: families
// with their genres ({ name, count, genres: [{ genre, label, count }] }),
// real families first, then "Other", then "(no genre)", each rank by count.
export function group_families(pairs) {
  const genres = new Map();
  for (const [text, count] of pairs) {
    const genre = fold_genre(text);
    const entry = genres.get(genre);
    if (entry) entry.count += count;
    else genres.set(genre, { genre, label: genre ? String(text).trim() : NO_GENRE, count });
  }
  const families = new Map();
  for (const entry of genres.values()) {
    const name = genre_family(entry.genre);
    const family = families.get(name) ?? { name, count: 0, genres: [] };
    family.count += entry.count;
    family.genres.push(entry);
    families.set(name, family);
  }
  for (const family of families.values()) {
    family.genres.sort((a, b) => b.count - a.count || by_locale(a.label, b.label));
  }
  return [...families.values()].sort((a, b) =>
    family_rank(a.name) - family_rank(b.name) || b.count - a.count || by_locale(a.name, b.name));
}

// ---- how close two songs are

const REAL = (family) => family !== OTHER && family !== NO_GENRE;
const APART = new Set(['Holiday', 'Comedy']);

const NEIGHBOURS = [
  ['Metal', 'Rock'], ['Metal', 'Punk'], ['Punk', 'Rock'], ['Punk', 'Reggae / Ska'],
  ['Rock', 'Pop'], ['Rock', 'Blues'], ['Rock', 'Country'], ['Rock', 'Folk'],
  ['Pop', 'Electronic'], ['Pop', 'R&B / Soul'], ['Pop', 'Hip Hop'], ['Pop', 'Easy Listening'], ['Pop', 'Latin'],
  ['Hip Hop', 'R&B / Soul'], ['Hip Hop', 'Electronic'], ['Hip Hop', 'Reggae / Ska'],
  ['R&B / Soul', 'Jazz / Swing'], ['R&B / Soul', 'Blues'], ['Jazz / Swing', 'Blues'], ['Jazz / Swing', 'Easy Listening'],
  ['Country', 'Folk'], ['Country', 'Christian'], ['Christian', 'Pop'], ['Christian', 'Rock'],
  ['Classical', 'Soundtrack'], ['Classical', 'Easy Listening'], ['Reggae / Ska', 'Latin'],
];
const NEIGHBOUR_SETS = new Map();
for (const [a, b] of NEIGHBOURS) {
  for (const [x, y] of [[a, b], [b, a]]) {
    if (!NEIGHBOUR_SETS.has(x)) NEIGHBOUR_SETS.set(x, new Set());
    NEIGHBOUR_SETS.get(x).add(y);
  }
}
const NO_NEIGHBOURS = new Set();

// The families next to a family, both ways round.
const family_neighbours = (family) => NEIGHBOUR_SETS.get(family) ?? NO_NEIGHBOURS;

const SEMITONES = { C: 0, D: 2, E: 4, F: 5, G: 7, A: 9, B: 11 };
const FLAT_FOLLOWERS = new Set(['M', 'MAJ', 'MIN', 'MINOR', 'MAJOR', '-', '']);
const MINOR_SUFFIXES = new Set(['M', 'MIN', 'MINOR', '-']);

// A key text ("Am", "8A", "08a", "Bbm", "F# major") as its place on the
// Camelot wheel ("8A"), or '' when it reads as no key.
export function camelot_key(text) {
  let t = String(text ?? '').trim().toUpperCase().replace(/\s+/g, '');
  if (!t) return '';
  const wheel = /^0?(\d{1,2})([AB])$/.exec(t);
  if (wheel) {
    const n = Number(wheel[1]);
    return n >= 1 && n <= 12 ? `${n}${wheel[2]}` : '';
  }
  if (/^[A-G]B/.test(t) && FLAT_FOLLOWERS.has(t.slice(2))) t = `${t[0]}♭${t.slice(2)}`;
  const note = /^([A-G])([#♯♭]?)(M|MAJ|MAJOR|MIN|MINOR|-)?$/.exec(t);
  if (!note) return '';
  const sign = note[2] === '♭' ? -1 : note[2] ? 1 : 0;
  const semitone = (SEMITONES[note[1]] + sign + 12) % 12;
  const minor = MINOR_SUFFIXES.has(note[3] ?? '');
  // Each fifth up (7 semitones) is one step on the wheel, and 7 is its own
  // inverse modulo 12; A minor and C major stand at 8.
  const fifths = (((semitone - (minor ? 9 : 0)) * 7) % 12 + 12) % 12;
  return `${((7 + fifths) % 12) + 1}${minor ? 'A' : 'B'}`;
}

const WHEEL_NUMBERS = new Map();
for (let n = 1; n <= 12; n++) for (const l of 'AB') WHEEL_NUMBERS.set(`${n}${l}`, n);

// How well two Camelot keys ("8A") mix: 1 the same, 0.75 the relative key
// or a neighbour on the wheel, 0.3 two steps round, else 0.
export function key_score(a, b) {
  if (!a || !b) return 0;
  if (a === b) return 1;
  const na = WHEEL_NUMBERS.get(a);
  const nb = WHEEL_NUMBERS.get(b);
  if (na === nb) return 0.75;
  if (a.at(-1) !== b.at(-1)) return 0;
  const apart = Math.abs(na - nb);
  const steps = Math.min(apart, 12 - apart);
  return steps === 1 ? 0.75 : steps === 2 ? 0.3 : 0;
}

// How close two tempos are, half and double tempo counting as equal; null
// unless both are known.
export function tempo_score(a, b) {
  if (!(a > 30 && b > 30)) return null;
  const d = Math.min(Math.abs(Math.log(b / a)), Math.abs(Math.log((2 * b) / a)), Math.abs(Math.log(b / (2 * a))));
  if (d <= 0.03) return 1;
  if (d <= 0.06) return 0.7;
  if (d <= 0.1) return 0.35;
  if (d <= 0.15) return 0;
  return -0.5;
}

// An artist as compared for similarity: "The Band feat. Guest" is "band".
// "feat" and "ft" are cut inside words too ("daft punk" gives "da"); the key
// is only ever compared, never stored, so the cut costs no more than an
// occasional same-artist match.
export function artist_key(artist) {
  return String(artist ?? '').toLowerCase().replace(/^the\s+/, '')
    .replace(/\s*(feat\.?|ft\.?|&|,|\bx\b).*$/s, '').trim();
}

// Two tracks with the same key are the same song (a live cut, a remaster).
export function song_key(artist, title) {
  const name = String(title ?? '').toLowerCase().replace(/\(.*?\)/gs, '').replace(/\[.*?\]/gs, '')
    .replace(/[^a-z0-9]+/g, ' ').trim();
  return `${artist_key(artist)}|${name}`;
}

// A library holds far fewer genre and key texts than songs, so each text's
// family and wheel place are worked out once.
const families = new Map();
const wheel_places = new Map();
function remembered(map, text, work) {
  let value = map.get(text);
  if (value === undefined) {
    value = work(text);
    map.set(text, value);
  }
  return value;
}

// A library row as the model compares it, with what every comparison needs
// worked out once.
export function sim_track(row) {
  const bpm = Number(row.b) > 30 ? Number(row.b) : 0;
  const year = Number(row.y) > 1900 ? Number(row.y) : 0;
  const genre = String(row.g ?? '');
  const folded = fold_genre(genre);
  return {
    path: row.p, title: row.t ?? '', artist: row.a ?? '', genre, bpm, key: row.k ?? '', year, r: row,
    folded, family: remembered(families, folded, genre_family), camelot: remembered(wheel_places, String(row.k ?? ''), camelot_key),
    akey: artist_key(row.a), skey: song_key(row.a, row.t),
  };
}

const HOLIDAY_CLASH = -100;

function genre_points(s, c) {
  if (s.folded && s.folded === c.folded) return 30;
  if (!REAL(s.family)) return 0;
  if (s.family === c.family) return 22;
  if (family_neighbours(s.family).has(c.family)) return 8;
  return REAL(c.family) ? -12 : 0;
}

function era_points(a, b) {
  if (!a || !b) return 0;
  const d = Math.abs(a - b);
  return d <= 2 ? 10 : d <= 5 ? 7 : d <= 10 ? 3 : d > 20 ? -6 : 0;
}

// How well candidate `c` follows seed `s` (both from `sim_track`).
export function pair_score(s, c) {
  if ((APART.has(s.family) || APART.has(c.family)) && s.family !== c.family) return HOLIDAY_CLASH;
  const tempo = tempo_score(s.bpm, c.bpm);
  return genre_points(s, c)
    + (tempo === null ? 0 : 20 * tempo)
    + 12 * key_score(s.camelot, c.camelot)
    + era_points(s.year, c.year)
    + (s.akey && s.akey === c.akey ? 6 : 0);
}

// What the seeds have in common, from the last one: "Rock · ~120 BPM · 8A · 1980s".
export function about_text(seeds) {
  const last = seeds.at(-1);
  if (!last) return '';
  const parts = [];
  if (REAL(last.family)) parts.push(last.family);
  if (last.bpm > 30) parts.push(`~${Math.round(last.bpm)} BPM`);
  if (last.camelot) parts.push(last.camelot);
  if (last.year > 1900) parts.push(`${Math.floor(last.year / 10) * 10}s`);
  return parts.join(' · ');
}

const FIT_SCORE = 18;
const RANDOM_SPREAD = 8;
const PER_ARTIST = 2;

// Songs of `pool` that fit `seeds` (all `sim_track`s), at most `count`, none
// of the `excluded` paths; `random` is a uniform source in [0, 1). Each
// candidate is scored once; the picks are then chained so that each leads
// smoothly into the next, starting from the last seed.
export function pick_similar(seeds, pool, count, excluded, random) {
  if (!seeds.length || !(count > 0)) return { picks: [], about: '' };
  const seed_paths = new Set(seeds.map((s) => s.path));
  const scored = [];
  for (const c of pool) {
    if (seed_paths.has(c.path) || excluded.has(c.path)) continue;
    let sum = 0;
    for (const s of seeds) sum += pair_score(s, c);
    const score = sum / seeds.length + random() * RANDOM_SPREAD;
    if (score >= FIT_SCORE) scored.push({ c, score });
  }
  scored.sort((x, y) => y.score - x.score);

  const per_artist = new Map();
  const count_artist = (key) => per_artist.set(key, (per_artist.get(key) ?? 0) + 1);
  for (const s of seeds) count_artist(s.akey);
  const taken = new Set(seeds.map((s) => s.skey));
  const chosen = [];
  for (const pick of scored) {
    if (chosen.length >= count) break;
    const { c } = pick;
    if (taken.has(c.skey) || (c.akey && (per_artist.get(c.akey) ?? 0) >= PER_ARTIST)) continue;
    chosen.push(pick);
    taken.add(c.skey);
    count_artist(c.akey);
  }

  const placed = [];
  let previous = seeds.at(-1);
  while (chosen.length) {
    let best = 0;
    let best_value = -Infinity;
    chosen.forEach(({ c, score }, i) => {
      const value = 2 * (tempo_score(previous.bpm, c.bpm) ?? 0.3) + key_score(previous.camelot, c.camelot) + score / 40;
      if (value > best_value) {
        best = i;
        best_value = value;
      }
    });
    previous = chosen.splice(best, 1)[0].c;
    placed.push(previous);
  }
  return { picks: placed, about: about_text(seeds) };
}
