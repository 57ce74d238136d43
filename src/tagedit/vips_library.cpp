#include "tagedit/vips_library.hpp"

#include <dlfcn.h>

namespace velmo::tagedit {

namespace {

template <class Function>
bool find(void* library, const char* name, Function& slot) {
  slot = reinterpret_cast<Function>(dlsym(library, name));
  return slot != nullptr;
}

const VipsLibrary* load() {
  // Kept loaded for the rest of the run: its types stay registered with GLib.
  void* library = dlopen(VELMO_VIPS_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  static VipsLibrary vips;
  // Each function by its name in the library: "vips_" and its member's name.
#define VELMO_FIND(member) find(library, "vips_" #member, vips.member)
  const bool found = VELMO_FIND(version) && VELMO_FIND(init) && VELMO_FIND(block_untrusted_set) &&
                     VELMO_FIND(cache_set_max) && VELMO_FIND(jpegload_buffer) && VELMO_FIND(pngload_buffer) &&
                     VELMO_FIND(gifload_buffer) && VELMO_FIND(webpload_buffer) && VELMO_FIND(image_get_width) &&
                     VELMO_FIND(image_get_height) && VELMO_FIND(image_get_bands) && VELMO_FIND(image_get_format) &&
                     VELMO_FIND(image_get_interpretation) && VELMO_FIND(format_sizeof) &&
                     VELMO_FIND(error_buffer_copy) && VELMO_FIND(error_clear) && VELMO_FIND(colourspace) &&
                     VELMO_FIND(extract_band) && VELMO_FIND(bandjoin) && VELMO_FIND(cast) && VELMO_FIND(region_new) &&
                     VELMO_FIND(region_prepare);
#undef VELMO_FIND
  return found ? &vips : nullptr;
}

}  // namespace

const VipsLibrary* load_vips_library() {
  static const VipsLibrary* const library = load();
  return library;
}

}  // namespace velmo::tagedit
