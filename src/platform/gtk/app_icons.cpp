#include "platform/gtk/app_icons.hpp"

#include <fmt/format.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "diag/diag_log.hpp"
#include "platform/gtk/tray.hpp"
#include "shell/app_icons.hpp"
#include "util/data_dir.hpp"

namespace velmo::platform::gtk {

namespace {

constexpr int kLargestWindowIcon = 128;

struct Decoded {
  int size;
  std::shared_ptr<const pages::Bytes> png;
  GdkPixbuf* pixbuf;
};

// The picture of `bytes`, exactly `size` pixels square, or nullptr.
GdkPixbuf* decode_png(const pages::Bytes& bytes, int size) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return nullptr;
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf && gdk_pixbuf_get_width(pixbuf) == size && gdk_pixbuf_get_height(pixbuf) == size)
      g_object_ref(pixbuf);
    else
      pixbuf = nullptr;
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return pixbuf;
}

std::vector<Decoded> decode_all(const pages::PageAssets& assets) {
  std::vector<Decoded> out;
  for (const int size : shell::kIconSizes) {
    const pages::AssetEntry* entry = assets.find(shell::icon_asset_path(size));
    auto bytes = entry ? assets.contents(*entry) : Result<std::shared_ptr<const pages::Bytes>>(fail("missing"));
    GdkPixbuf* pixbuf = bytes ? decode_png(**bytes, size) : nullptr;
    if (!pixbuf) {
      for (Decoded& d : out) g_object_unref(d.pixbuf);
      diag::write_diag_line(fmt::format("window icons skipped: {} does not decode", shell::icon_asset_path(size)));
      return {};
    }
    out.push_back({size, *bytes, pixbuf});
  }
  return out;
}

}  // namespace

void set_app_icons(const pages::PageAssets& assets, const Windows& windows) {
  std::vector<Decoded> decoded = decode_all(assets);
  if (decoded.empty()) return;

  // GDK writes a window's pictures in one X request, which holds less than
  // 64 Ki pixels: it drops the list from the first picture that no longer
  // fits, and a 256 px picture alone does not. Windows get the pictures up to
  // 128 px; the larger ones go to the icon theme, where the desktop looks
  // large icons up by name.
  GList* pictures_for_windows = nullptr;
  for (const Decoded& d : decoded) {
    if (d.size <= kLargestWindowIcon) pictures_for_windows = g_list_append(pictures_for_windows, d.pixbuf);
  }
  gtk_window_set_default_icon_list(pictures_for_windows);
  for (const char* label : {"main", "splash"}) {
    if (GtkWindow* window = windows.find(label)) gtk_window_set_icon_list(window, pictures_for_windows);
  }
  g_list_free(pictures_for_windows);

  std::vector<shell::IconPicture> pictures;
  for (const Decoded& d : decoded) pictures.push_back({d.size, *d.png});
  if (const auto base = data_base_dir()) {
    if (const auto icons = shell::write_hicolor_icons(*base, pictures))
      show_tray_logo(*icons);
    else
      diag::write_diag_line(fmt::format("icon theme files not written: {}", icons.error()));
  }
  for (Decoded& d : decoded) g_object_unref(d.pixbuf);
}

}  // namespace velmo::platform::gtk
