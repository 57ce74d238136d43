#include "tagedit/jpeg_encode.hpp"

// jpeglib.h needs the C types it does not include itself.
#include <cstddef>
#include <cstdio>
#include <csetjmp>
#include <cstdlib>

#include <jpeglib.h>

namespace velmo::tagedit {

namespace {

// libjpeg ends the process on an error unless its handler leaves another
// way: this one jumps back to `compress` with the message kept.
struct ErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

void jump_back(j_common_ptr info) {
  auto* jump = reinterpret_cast<ErrorJump*>(info->err);
  info->err->format_message(info, jump->message);
  std::longjmp(jump->back, 1);
}

// Only plain C objects live in this frame, so the jump skips no destructor.
// On success `*out` holds a malloc'd stream of `*size` bytes.
bool compress(const uint8_t* rgb, int width, int height, int quality, unsigned char** out, unsigned long* size,
              ErrorJump& jump) {
  jpeg_compress_struct info;
  info.err = jpeg_std_error(&jump.manager);
  jump.manager.error_exit = jump_back;
  if (setjmp(jump.back)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  info.optimize_coding = FALSE;
  info.write_JFIF_header = TRUE;
  info.density_unit = 0;  // a pixel aspect ratio, 1:1
  info.X_density = 1;
  info.Y_density = 1;
  jpeg_start_compress(&info, TRUE);
  const size_t stride = size_t(width) * 3;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(rgb + info.next_scanline * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

Result<std::string> encode_jpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality) {
  if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * height * 3) return fail("no pixels to encode");
  ErrorJump jump{};
  unsigned char* stream = nullptr;
  unsigned long size = 0;
  const bool done = compress(rgb.data(), width, height, quality, &stream, &size, jump);
  std::string bytes = done && stream ? std::string(reinterpret_cast<const char*>(stream), size) : std::string();
  std::free(stream);
  if (!done) return fail(jump.message);
  return bytes;
}

}  // namespace velmo::tagedit
