#pragma once
// Private to tagedit: libvips, loaded the first time a picture is decoded
// instead of with the program. With the forty libraries it brings it took
// tens of milliseconds of every start, before the first window, for pictures
// most sessions never decode here.
#include <vips/vips.h>

namespace velmo::tagedit {

// The libvips functions the decoders call, by their names without "vips_".
struct VipsLibrary {
  decltype(&::vips_version) version;
  decltype(&::vips_init) init;
  decltype(&::vips_block_untrusted_set) block_untrusted_set;
  decltype(&::vips_cache_set_max) cache_set_max;
  decltype(&::vips_jpegload_buffer) jpegload_buffer;
  decltype(&::vips_pngload_buffer) pngload_buffer;
  decltype(&::vips_gifload_buffer) gifload_buffer;
  decltype(&::vips_webpload_buffer) webpload_buffer;
  decltype(&::vips_image_get_width) image_get_width;
  decltype(&::vips_image_get_height) image_get_height;
  decltype(&::vips_image_get_bands) image_get_bands;
  decltype(&::vips_image_get_format) image_get_format;
  decltype(&::vips_image_get_interpretation) image_get_interpretation;
  decltype(&::vips_format_sizeof) format_sizeof;
  decltype(&::vips_error_buffer_copy) error_buffer_copy;
  decltype(&::vips_error_clear) error_clear;
  decltype(&::vips_colourspace) colourspace;
  decltype(&::vips_extract_band) extract_band;
  decltype(&::vips_bandjoin) bandjoin;
  decltype(&::vips_cast) cast;
  decltype(&::vips_region_new) region_new;
  decltype(&::vips_region_prepare) region_prepare;
};

// The library, loaded once (not yet started); null when it or one of the
// functions above cannot be found.
const VipsLibrary* load_vips_library();

}  // namespace velmo::tagedit
