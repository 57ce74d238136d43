#include "main/setup.hpp"

#include <system_error>

#include "diag/diag_log.hpp"
#include "util/data_dir.hpp"

namespace velmo::main {

namespace {

void open_log_folder() {
  auto dir = app_data_dir();
  if (!dir) return;  // no data folder: no log for the whole run
  auto logs = *dir / "logs";
  std::error_code ec;
  std::filesystem::create_directories(logs, ec);
  diag::set_log_dir(logs);
  diag::write_diag_line("=== velmo 0.1.20 started");
}

std::filesystem::path prepare_data_folder() {
  auto dir = app_data_dir_or_cwd();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  return dir;
}

}  // namespace

Status setup_app(SetupHost& host, AppServices& /*app*/) {
  open_log_folder();
  host.start_watchdog();
  if (auto tray = host.build_tray(); !tray) return tray;
  host.install_thumb_buttons();
  const auto data = prepare_data_folder();
  host.start_splash_fallback();
  host.set_window_icons();
  (void)data;
  return {};
}

}  // namespace velmo::main
