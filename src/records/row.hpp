#pragma once
// One song of a library listing, whichever library it comes from (the DJ
// program's, the own folders', a music server's). The fields are in the
// order of the listing's JSON keys: "p", "t", "a", "al", "g", "b", "k", "d",
// "ad", "h", "f", "y". No field is ever absent; only "b" and "d" are written
// as null, when they are not finite.
#include <cstdint>

#include "records/text.hpp"

namespace velmo::records {

struct Row {
  Text path;           // "p": as stored; the key for play counts and ratings
  Text title;          // "t"
  Text artist;         // "a"
  Text album;          // "al"
  Text genre;          // "g"
  double bpm = 0;      // "b": 0 when absent
  Text key;            // "k": musical key as the tags or the DJ program give it
  double duration = 0; // "d": seconds
  int64_t added = 0;   // "ad": Unix seconds
  bool hidden = false; // "h": hidden by the DJ program's folder switches
  Text folder;         // "f"
  int64_t year = 0;    // "y": 0 when absent
};

}  // namespace velmo::records
