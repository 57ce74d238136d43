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

export const OTHER = 'Other';
export const NO_GENRE = '(no genre)';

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
